# bash completion for vozodorctl: commands, each command's options, keys, colour names and
# charsets, all asked of the program's own tables (two hidden listings of them) so that they
# never fall behind it.
_vozodorctl() {
  local cur prev words cword
  _init_completion || return
  # The program's own table: each command on a line with the options it takes.
  local table commands
  table=$(vozodorctl --completion-table 2>/dev/null)
  commands="$(cut -d ' ' -f 1 <<< "$table") help"
  # The values: a line for each word that a value follows ("key", "colour", an option), then
  # the values it takes.
  local values
  values=$(vozodorctl --completion-values 2>/dev/null)
  _vozodorctl_values() { awk -v w="$1" '$1 == w { $1 = ""; print }' <<< "$values"; }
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
      --from | --backup)
        cur=$value
        _filedir ;;
      row_colours.*)
        COMPREPLY=($(compgen -W "$(_vozodorctl_values colour)" -- "$value")) ;;
      *)
        COMPREPLY=($(compgen -W "$(_vozodorctl_values "$named")" -- "$value")) ;;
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
  keys=$(_vozodorctl_values key)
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
