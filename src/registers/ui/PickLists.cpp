// SPDX-License-Identifier: GPL-3.0-or-later
#include "registers/ui/PickLists.h"

#include <QFile>

#include <stdexcept>

// The resources live in a static library, so they are registered by hand, and outside any
// namespace as the macro requires.
static void registerPickLists() {
    Q_INIT_RESOURCE(picklists);
}

namespace registers::ui {

namespace {

QStringList load(const char* name) {
    registerPickLists();
    QFile f(QStringLiteral(":/picklists/%1").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("pick list missing from the program: ") + name);
    QStringList entries;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) entries << QString::fromUtf8(line);
    }
    entries << QString();
    return entries;
}

} // namespace

const QStringList& provincias() {
    static const QStringList list = load("provincias.txt");
    return list;
}

const QStringList& localidades() {
    static const QStringList list = load("localidades.txt");
    return list;
}

} // namespace registers::ui
