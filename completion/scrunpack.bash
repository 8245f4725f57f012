# bash completion for scrunpack: its commands, their options, files where
# an option names one, and the entry names of the pack for the commands
# that take NAMEs. Commands and options are read from the program's own
# --help, so that they cannot drift from it.

# _scrunpack_help PROGRAM: the help text, once per completion.
_scrunpack_help() {
  "$1" --help 2>/dev/null
}

# _scrunpack_command HELP WORD: the command WORD stands for (a short form
# is spelled out), or nothing.
_scrunpack_command() {
  local line
  while IFS= read -r line; do
    if [[ $line =~ scrunpack\ ([a-z]+)\|([a-z]+)\  ]] &&
       [[ $2 == "${BASH_REMATCH[1]}" || $2 == "${BASH_REMATCH[2]}" ]]; then
      printf '%s\n' "${BASH_REMATCH[1]}"
      return
    fi
  done <<<"$1"
}

# _scrunpack_options HELP COMMAND: the command's options and the common
# ones, one a line, with " ARG" after those that take an argument.
_scrunpack_options() {
  awk -v command="$2" '
    /^[a-z]+, [a-z]+:/ { section = substr($1, 1, length($1) - 1); next }
    /^$/ { section = "" }
    /^  +-/ && (section == command || section == "") {
      n = 0
      for (i = 1; i <= NF; i++) {
        word = $i
        sub(/,$/, "", word)
        if (word !~ /^-/) break
        names[++n] = word
      }
      takes = (i <= NF && $i ~ /^[A-Z]+$/) ? " ARG" : ""
      for (j = 1; j <= n; j++) print names[j] takes
    }' <<<"$1"
}

_scrunpack() {
  local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]} help command options
  COMPREPLY=()
  help=$(_scrunpack_help "$program") || return
  if ((COMP_CWORD == 1)); then
    local commands
    commands=$(sed -nE 's/.*scrunpack ([a-z]+)\|([a-z]+) .*/\1/p' <<<"$help")
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
    return
  fi
  command=$(_scrunpack_command "$help" "${COMP_WORDS[1]}")
  [[ -n $command ]] || return
  options=$(_scrunpack_options "$help" "$command")

  # The argument of an option: a folder for DIR, a file otherwise.
  if [[ $prev == -* ]] && grep -qxF -- "$prev ARG" <<<"$options"; then
    case $prev in
    -C | --list) mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
    *) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    esac
    compopt -o filenames 2>/dev/null
    return
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(cut -d' ' -f1 <<<"$options")" -- "$cur")
    return
  fi

  # Operands: the pack first (unless -f named it), then NAMEs.
  local i word pack="" operands=0 ended=false
  for ((i = 2; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if ! $ended && [[ $word == -- ]]; then
      ended=true
    elif ! $ended && [[ $word == -* ]]; then
      grep -qxF -- "$word ARG" <<<"$options" && ((i++))
      [[ $word == -f || $word == --file ]] && pack=${COMP_WORDS[i]} && operands=1
    else
      ((operands == 0)) && pack=$word
      ((operands++))
    fi
  done
  if ((operands == 0)); then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    compopt -o filenames 2>/dev/null
    return
  fi
  grep -q "scrunpack $command|[a-z]* .*NAME" <<<"$help" || return
  # Entry names as list shows them; a pattern's special characters are
  # taken literally, and the shell's quoting keeps the name one word.
  local name names=()
  while IFS= read -r name; do
    [[ $name == "$cur"* ]] || continue
    name=$(sed 's/[][*?\\]/\\&/g' <<<"$name")
    names+=("$(printf '%q' "$name")")
  done < <("$program" list -- "${pack/#\~/$HOME}" 2>/dev/null |
    sed -nE 's/^ *[0-9]+ +-?[0-9]+ +-?[0-9]+  (.*)$/\1/p')
  COMPREPLY=("${names[@]}")
}
complete -F _scrunpack scrunpack
