# bash completion for vozodorctl: commands, options, keys, colour names and charsets, all asked
# of the program itself so that they never fall behind it.
_vozodorctl() {
  local cur prev words cword
  _init_completion || return
  local commands="show get set export import check diff create keys help"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      -* | =) ;;
      *) command=${words[i]}; break ;;
    esac
  done
  # After "=": the value of an option or of a key (the line is split at "=").
  if [[ $prev == = ]]; then
    case ${words[cword - 2]} in
      --color | --colour)
        COMPREPLY=($(compgen -W "auto always never" -- "$cur")) ;;
      --from)
        _filedir ;;
      --charset)
        local charsets
        charsets=$(vozodorctl keys 2>/dev/null | awk 'p { print $1 } /^charsets/ { p = 1 }')
        COMPREPLY=($(compgen -W "$charsets" -- "$cur")) ;;
      row_colours.*)
        local names
        names=$(vozodorctl keys 2>/dev/null |
          awk 'p && NF == 0 { exit } p { print $2 } /^colours:/ { p = 1 }')
        COMPREPLY=($(compgen -W "$names" -- "$cur")) ;;
    esac
    return
  fi
  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--json --compact -z --dry-run --exit-code --wait= --verbose
      --quiet --create --partial --allow-out-of-range --from= --color= --charset= --help" \
      -- "$cur"))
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
    keys) ;;
    *)
      _filedir ;;
  esac
}
complete -F _vozodorctl vozodorctl
