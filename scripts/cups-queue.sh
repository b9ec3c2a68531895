#!/usr/bin/env bash
# Makes the print queue VelorinPDF available: starts the CUPS scheduler when
# it is not running, adds the queue (a PDF printer) when it is missing and
# makes it the default. Prints the folder where the queue writes the PDFs of
# the current user's jobs. Idempotent; run as root.
#
#   scripts/cups-queue.sh            set up, then print "PDF output: <folder>"
#   scripts/cups-queue.sh --out-dir  only print the folder
set -euo pipefail

# The administration tools live in sbin, which a plain user PATH may lack.
export PATH="$PATH:/usr/sbin:/sbin"
queue=VelorinPDF
conf=/etc/cups/cups-pdf.conf

# The folder cups-pdf writes a job of the current user to: its "Out" setting
# with ${HOME} and ${USER} filled in for that user (cups-pdf's default is
# ${HOME}/PDF).
out_dir() {
    local user home out
    user=$(id -un)
    home=$(getent passwd "$user" | cut -d: -f6)
    out='${HOME}/PDF'
    if [ -r "$conf" ]; then
        local line
        line=$(grep -E '^[[:space:]]*Out[[:space:]]+' "$conf" | tail -n 1 || true)
        if [ -n "$line" ]; then
            out=$(printf '%s' "$line" | sed -E 's/^[[:space:]]*Out[[:space:]]+//; s/[[:space:]]+$//')
        fi
    fi
    out=${out//'${HOME}'/$home}
    out=${out//'${USER}'/$user}
    printf '%s\n' "$out"
}

if [ "${1:-}" = "--out-dir" ]; then
    out_dir
    exit 0
fi

scheduler_running() {
    lpstat -r 2>/dev/null | grep -q 'scheduler is running'
}

if ! scheduler_running; then
    cupsd_bin=$(command -v cupsd || echo /usr/sbin/cupsd)
    # Without systemd the scheduler runs as a plain daemon (it forks itself);
    # it must not hold the caller's output open (a test runner waits for it).
    "$cupsd_bin" </dev/null >/dev/null 2>&1
    for _ in $(seq 1 100); do
        scheduler_running && break
        sleep 0.1
    done
    if ! scheduler_running; then
        echo "cups-queue: the CUPS scheduler did not start" >&2
        exit 1
    fi
fi

if ! lpstat -p "$queue" >/dev/null 2>&1; then
    lpadmin -p "$queue" -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
fi
if ! lpstat -d 2>/dev/null | grep -q ": $queue\$"; then
    lpadmin -d "$queue"
fi
# A queue left stopped or rejecting by an earlier failure would hold every job.
cupsenable "$queue"
cupsaccept "$queue"

dir=$(out_dir)
mkdir -p "$dir"
echo "PDF output: $dir"
