# bash completion for tessera-cli: its commands, each command's options, COM ports and speeds.

_tessera_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="info summary convert diff sample import ports download upload"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        if [[ " $commands " == *" ${words[i]} "* ]]; then
            command=${words[i]}
            break
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        fi
        return
    fi

    case $prev in
        --port)
            mapfile -t COMPREPLY < <(compgen -W "$(printf 'COM%d ' {1..16})" -- "$cur")
            return
            ;;
        --baud)
            mapfile -t COMPREPLY < <(compgen -W "57600 28800 14400 9600" -- "$cur")
            return
            ;;
        --trace)
            _filedir
            return
            ;;
        --backup)
            _filedir '@(cvx|CVX)'
            return
            ;;
        --seed | --copy)
            # A number, or K:D: nothing to offer.
            return
            ;;
    esac

    local options="--help"
    case $command in
        sample) options+=" --extended --seed" ;;
        import) options+=" --copy" ;;
        download) options+=" --port --baud --trace" ;;
        upload) options+=" --port --baud --trace --backup" ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi

    case $command in
        ports) ;;
        # Commands that only read a configuration: .cvx files and folders.
        info | summary | diff | upload) _filedir '@(cvx|CVX)' ;;
        *) _filedir ;;
    esac
} && complete -F _tessera_cli tessera-cli
