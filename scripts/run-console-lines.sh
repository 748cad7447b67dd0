# What scripts/run-console.sh prints for the user to paste, sourced by it (and by its test).
# Every line printed here that starts with two blanks is one whole command: pasted into a
# shell as printed, blanks, description and all, it runs, whatever blanks, quotes or other
# characters the folders' names hold. What it does follows it after "#".

# A word as a shell reads it.
shell_word() {
    case $1 in
    '' | *[!A-Za-z0-9_./:=@%+,-]*) printf "'%s'" "${1//\'/\'\\\'\'}" ;;
    *) printf '%s' "$1" ;;
    esac
}

# A command line to paste: the command, then its description as a comment.
print_command() { # command description
    printf '  %s    # %s\n' "$1" "$2"
}

# How to drive the simulated interface unit through its named pipe.
print_unit_commands() { # pipe unit-program
    local pipe
    pipe=$(shell_word "$1")
    echo "run-console: the simulated interface unit reads its commands, one a line, from the"
    echo "named pipe $pipe; from another terminal, for instance:"
    print_command "echo 'frame @V001' >$pipe" "alarm 1, the lobby door, raised"
    print_command "echo 'frame @W001' >$pipe" "alarm 1 back to normal"
    print_command "echo 'frame @S002' >$pipe" "trouble on alarm 2 ('@U002' ends it)"
    print_command "echo 'frame @P003' >$pipe" "module 3 down ('@Q003' back)"
    print_command "echo 'frame @V020' >$pipe" "alarm 20, the panic button, no icon"
    echo "The unit holds an alarm until its 'W' frame, and reports it again when the console asks"
    echo "after a login. Every command it takes:"
    print_command "$(shell_word "$2") --help" "the unit's commands"
}

# Where the simulated recorder listens and how to stop it.
print_recorder_commands() { # address recording log pipe
    echo "run-console: the simulated recorder for the sample's recorder \"Main Vorn\" listens on"
    echo "$1, serving $(shell_word "$2") (16 cameras) live, with its disk map and blocks; the"
    echo "requests it receives: $(shell_word "$3")"
    echo "A click on the recorder icon of the ground floor opens its window. It ends with the"
    echo "console; to stop it before:"
    print_command "echo quit >$(shell_word "$4")" "the simulated recorder ends"
}

# How a program of the user's own reaches the virtual X server.
print_display_command() { # display authority
    echo "run-console: the console's display is the virtual X server $1 (Xvfb, 800x600)"
    echo "run-console: it lets in only the programs that hold its cookie, for instance:"
    print_command "DISPLAY=$1 XAUTHORITY=$(shell_word "$2") xwininfo -root -tree" \
        "the windows on it"
    print_command "DISPLAY=$1 XAUTHORITY=$(shell_word "$2") import -window root console-screen.png" \
        "a picture of its screen, into console-screen.png here"
}
