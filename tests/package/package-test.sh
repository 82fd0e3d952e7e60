#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package on a clean Debian 12: hardening of the shipped programs, lintian with no
# error or warning, then an install into a minbase root made by debootstrap from the machine's
# own mirror. There two accounts of the tramvel group share the system-wide database: one makes
# it, each registers an operation and sees the other's, both start the program offscreen; root
# starts the program with no system alias and makes no database under /usr; purge leaves
# nothing but the shared database and the homes. Needs root (sudo otherwise). About two minutes
# once the package is built, most of it debootstrap and apt.
# tests/package/package-test.sh build-deb/tramvel_*.deb
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    exec sudo -E "$0" "$@"
fi
[ $# -eq 1 ] && [ -f "$1" ] || { echo "uso: $0 PAQUETE.deb" >&2; exit 2; }
deb=$(realpath "$1")
start=$(date +%s)
work=$(mktemp -d /var/tmp/tramvel-package-test.XXXXXX)
root=$work/root
step() { printf '\n== %s (%ss)\n' "$1" $(($(date +%s) - start)); }
fail() { echo "FALLA: $*" >&2; exit 1; }

cleanup() {
    for m in "$root/proc" "$root/dev/pts" "$root/dev"; do
        mountpoint -q "$m" 2>/dev/null && umount -l "$m"
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

step "hardening-check"
dpkg-deb -x "$deb" "$work/unpacked"
# Not the control-flow mark: Debian 12's C start-up files lack it, so no program there has it.
for program in "$work"/unpacked/usr/bin/*; do
    hardening-check --nocfprotection "$program" || fail "$(basename "$program") no está endurecido"
done

step "lintian"
lintian -EvIL +pedantic --fail-on error,warning "$deb"

step "debootstrap"
# The machine's own Debian mirror, from its apt sources (one-line or deb822 form).
sources=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
mirror=$(grep -oE '^(deb +|URIs: +)(\[[^]]*\] +)?https?://[^ ]+' <<<"$sources" |
    grep -v security | grep -oE 'https?://[^ ]+' | head -n1 || true)
[ -n "$mirror" ] || fail "no se encontró el espejo de Debian en /etc/apt/sources.list*"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log"; fail "debootstrap"; }
# The same sources as the machine, security updates included, so shlibs versions are met.
: >"$root/etc/apt/sources.list"
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
cp -r /etc/apt/sources.list.d/. "$root/etc/apt/sources.list.d/" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
# As an account of the root, with its own home and a login's environment.
as() {
    local user=$1
    shift
    chroot --userspec="$user:$user" --groups=tramvel "$root" env -i HOME="/home/$user" \
        USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="/tmp/run-$user" "$@"
}

step "apt-get install ./tramvel.deb"
cp "$deb" "$root/tmp/tramvel.deb"
in_root apt-get update -q >/dev/null
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -q --no-install-recommends \
    /tmp/tramvel.deb >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log"; fail "install"; }
in_root dpkg -L tramvel >"$work/files"
shared=$(in_root stat -c %G:%a /var/lib/tramvel)
[ "$shared" = "tramvel:2770" ] || fail "/var/lib/tramvel: $shared"
in_root dpkg -s qt6-translations-l10n >/dev/null || fail "sin qt6-translations-l10n"
touch "$work/installed"
sleep 1

step "dos cuentas, una base"
# What IT does: the system-wide alias, the accounts in the group.
sed -i -e 's/^;\[Alias_Korvane\]/[Alias_Korvane]/' -e 's|^;Path=|Path=|' \
    "$root/etc/tramvel/engine.ini"
for user in ana beto; do
    in_root useradd -m -s /bin/sh "$user"
    in_root adduser --quiet "$user" tramvel
    install -d -o "$(in_root id -u "$user")" -m 700 "$root/tmp/run-$user"
done
as ana tramvel-admin init /var/lib/tramvel/Base
cat >"$root/tmp/TActividades.csv" <<'CSV'
Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Carga_manual,Periodo_desde,Periodo_hasta,Tipo
0000050,Contrato de locacion,1.5,50,N,N,200001,,O
CSV
cat >"$root/tmp/TAgentes.csv" <<'CSV'
Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,Localidad_fiscal,Provincia_fiscal,Domicilio_comercial,Cp_comercial,Localidad_comercial,Provincia_comercial,Exento_de_minimo
1,,REGISTRO SECCIONAL 1,20111111112,LAPRIDA 10,5400,CAPITAL,SAN JUAN ,,,,,N
CSV
cat >"$root/tmp/TRetenidos.csv" <<'CSV'
Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,Localidad,Provincia,Importado
1,PEREZ JUAN,C,20123456786,SAN MARTIN 100,5400,CAPITAL,SAN JUAN ,S
2,IBAÑEZ ANA,D,12345678,RIVADAVIA 20,5400,CAPITAL,SAN JUAN ,S
CSV
chmod 644 "$root"/tmp/*.csv
for table in TActividades TAgentes TRetenidos; do
    as ana tramvel-admin importar "$table" "/tmp/$table.csv" >/dev/null
done
alta() {
    as "$1" tramvel-admin alta --hoy 15/06/2026 --fecha 10/06/2026 --actividad 0000050 \
        --tipo 01 --importe 10000 --porcentaje 100 --parte "$2" --comprobantes "/home/$1/recibos"
}
alta ana C:20123456786 >/dev/null
alta beto D:12345678 >/dev/null
for user in ana beto; do
    rows=$(as "$user" tramvel-admin exportar-tabla TOperaciones | tail -n +2 | wc -l)
    [ "$rows" -eq 2 ] || fail "$user ve $rows operaciones en la base compartida, no 2"
    as "$user" tramvel-admin verificar >/dev/null || fail "verificar como $user"
done
in_root sh -c "stat -c '%n %U:%G %a' /var/lib/tramvel/Base/*.DB" | awk '$3 != "660" { bad = 1; print }
    END { exit bad }' || fail "tablas de la base compartida que el grupo no puede escribir"
echo "ana y beto registraron una operación cada uno en /var/lib/tramvel/Base y ven las dos"

step "tramvel sin pantalla, por cada cuenta"
for user in ana beto; do
    status=0
    as "$user" env QT_QPA_PLATFORM=offscreen timeout 10 tramvel >"$work/run-$user.log" 2>&1 ||
        status=$?
    # Still running when stopped: it waits at the date check, the first thing it shows.
    [ "$status" -eq 124 ] || { cat "$work/run-$user.log"; fail "tramvel como $user terminó ($status)"; }
    [ ! -e "$root/home/$user/.local/share/tramvel/Base" ] ||
        fail "tramvel hizo una base propia de $user pese al alias del sistema"
done

step "tramvel como root, sin alias del sistema"
mv "$root/etc/tramvel/engine.ini" "$work/engine.ini"
status=0
chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp timeout 10 tramvel >"$work/run-root.log" 2>&1 ||
    status=$?
mv "$work/engine.ini" "$root/etc/tramvel/engine.ini"
[ "$status" -eq 124 ] || { cat "$work/run-root.log"; fail "tramvel como root terminó ($status)"; }
found=$(find "$root/usr" "$root/opt" -iname base -type d 2>/dev/null | sed "s|^$root||")
[ -z "$found" ] || fail "una base bajo /usr u /opt: $found"
[ -d "$root/root/.local/share/tramvel/Base" ] || fail "root no tiene su base en ~/.local/share"

step "purge"
DEBIAN_FRONTEND=noninteractive in_root apt-get purge -y -q tramvel >/dev/null
while read -r path; do
    [ -e "$root$path" ] && [ ! -d "$root$path" ] && fail "queda $path tras purge"
done <"$work/files"
[ ! -e "$root/etc/tramvel" ] || fail "queda /etc/tramvel tras purge"
# Everything made or changed since the install: only the shared database, the homes, the
# accounts and apt's and dpkg's own records.
left=$(cd "$root" && find . -xdev -newer "$work/installed" -not -type d | sed 's|^\.||' |
    grep -vE '^/(home|root|tmp|var/lib/tramvel/Base|var/lib/dpkg|var/lib/apt|var/cache|var/log)/' |
    grep -vE '^/etc/(passwd|group|shadow|gshadow|subuid|subgid)-?$' || true)
[ -z "$left" ] || fail "quedan tras purge: $left"
[ -d "$root/var/lib/tramvel/Base" ] || fail "purge se llevó la base compartida"

step "listo: el paquete pasó la prueba en $(($(date +%s) - start)) s"
