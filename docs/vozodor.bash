# bash completion for vozodor: its options, the charsets of --charset, then the file, all asked
# of the editor's own tables (a hidden listing of them) so that they never fall behind it.
_vozodor() {
  local cur prev words cword
  _init_completion || return
  # A line of the options, then a line for each option that takes a value, with its values.
  local values
  values=$(vozodor --completion-values 2>/dev/null)
  # bash splits the line at "=": the word is "=" itself right after it, the value after that.
  local named="" value=$cur
  if [[ $cur == = ]]; then
    named=$prev value=""
  elif [[ $prev == = ]]; then
    named=${words[cword - 2]}
  elif [[ $prev == --charset ]]; then
    named=$prev
  fi
  if [[ -n $named ]]; then
    COMPREPLY=($(compgen -W "$(awk -v w="$named" '$1 == w { $1 = ""; print }' <<< "$values")" \
      -- "$value"))
    return
  fi
  # Only the first argument may be an option (after --charset and its value); then the file.
  local i files=0
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --charset | =) ;;
      --) files=1; break ;;
      -*) ;;
      *) [[ ${words[i - 1]} == = || ${words[i - 1]} == --charset ]] || { files=1; break; } ;;
    esac
  done
  if ((files == 0)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(awk '$1 == "options" { $1 = ""; print }' <<< "$values")" \
      -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  ((files == 0)) && _filedir
}
complete -F _vozodor vozodor
