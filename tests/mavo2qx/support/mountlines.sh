#!/bin/sh
# Runs a command where the mount lines it reads (/proc/self/mountinfo) say what a test needs, in a user and
# mount namespace of its own, where a file of the test's is mounted over them:
#
#   mountlines.sh nolock COMMAND...      every file system is NFS mounted with nolock, whose locks keep out
#                                        only the runs of this machine
#   mountlines.sh unreadable COMMAND...  the lines cannot be read: a FIFO stands in their place
#
# The command is started in this very process (exec), whose mount lines those are; a process that it starts
# in turn reads its own, which say what the file systems are. Needs user namespaces (unshare --user).
case "$1" in
nolock | unreadable) ;;
*)
    echo "usage: $0 nolock|unreadable COMMAND..." >&2
    exit 2
    ;;
esac
exec unshare --user --map-root-user --mount sh -c '
    mode=$1
    shift
    lines=$(mktemp -u) || exit 1
    if [ "$mode" = nolock ]; then
        sed -E "s/ - [^ ]+ ([^ ]+) ([^ ]+)\$/ - nfs \1 \2,nolock/" /proc/$$/mountinfo >"$lines"
    else
        mkfifo "$lines"
    fi &&
        mount --bind "$lines" /proc/$$/mountinfo && rm -f "$lines" && exec "$@"' sh "$@"
