# bash completion for vozodorctl: commands, each command's options, keys, colour names and
# charsets, all asked of the program itself so that they never fall behind it.
_vozodorctl() {
  local cur prev words cword
  _init_completion || return
  # The program's own table: each command on a line with the options it takes.
  local table commands
  table=$(vozodorctl --completion-table 2>/dev/null)
  commands="$(cut -d ' ' -f 1 <<< "$table") help"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      -* | =) ;;
      *) command=${words[i]}; break ;;
    esac
  done
  # The value of an option or of a key: bash splits the line at "=", so the word is "=" itself
  # right after it, and the value's beginning after that.
  local named="" value=$cur
  if [[ $cur == = ]]; then
    named=$prev value=""
  elif [[ $prev == = ]]; then
    named=${words[cword - 2]}
  fi
  if [[ -n $named ]]; then
    case $named in
      --color | --colour)
        COMPREPLY=($(compgen -W "auto always never" -- "$value")) ;;
      --print)
        COMPREPLY=($(compgen -W "after both" -- "$value")) ;;
      --from | --backup)
        cur=$value
        _filedir ;;
      --charset)
        local charsets
        charsets=$(vozodorctl keys 2>/dev/null | awk 'p { print $1 } /^charsets/ { p = 1 }')
        COMPREPLY=($(compgen -W "$charsets" -- "$value")) ;;
      row_colours.*)
        local names
        names=$(vozodorctl keys 2>/dev/null |
          awk 'p && NF == 0 { exit } p { print $2 } /^colours:/ { p = 1 }')
        COMPREPLY=($(compgen -W "$names" -- "$value")) ;;
    esac
    return
  fi
  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  if [[ $cur == -* ]]; then
    local options
    options=$(awk -v c="$command" '$1 == c { $1 = ""; print }' <<< "$table")
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  local keys
  keys=$(vozodorctl keys 2>/dev/null | awk 'NF == 0 { exit } { print $1 }')
  case $command in
    help)
      COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    get)
      if ((cword - i >= 2)); then
        COMPREPLY=($(compgen -W "$keys" -- "$cur"))
      else
        _filedir
      fi ;;
    set | create)
      if ((cword - i >= 2)); then
        COMPREPLY=($(compgen -S = -W "$keys" -- "$cur"))
        compopt -o nospace
      else
        _filedir
      fi ;;
    keys | schema) ;;
    *)
      _filedir ;;
  esac
}
complete -F _vozodorctl vozodorctl
