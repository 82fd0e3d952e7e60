// SPDX-License-Identifier: GPL-3.0-or-later
// The direction of dependency between the source folders: each layer includes only from
// itself and the layers below it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// The project headers a source file includes.
QStringList includes(const QString& path) {
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QStringList found;
    for (const auto& m : include.globalMatch(QString::fromUtf8(f.readAll())))
        found << m.captured(1);
    return found;
}

TEST(SourceLayers, NoFolderIncludesFromAHigherOne) {
    const QDir src(QStringLiteral(TRAMVEL_SOURCE_DIR "/src"));
    const QString rules = QStringLiteral(
        "(store|ports|shell|operations|registers|operation_register|search|declarations|"
        "maintenance|reports/amounts)");
    struct Rule {
        QString files;     // relative paths the rule covers
        QString forbidden; // includes those files may not name
    };
    const Rule layers[] = {
        // The programs sit on top: nothing below reaches into them.
        {QStringLiteral("^(?!app/|admin/)"), QStringLiteral("^(app|admin)/")},
        // Rules never open a screen, nor paint a report.
        {QStringLiteral("^%1/(?!ui/)").arg(rules),
         QStringLiteral("(^common/|/ui/|^reports/(?!amounts/))")},
        // The report engine and the reports are below every screen.
        {QStringLiteral("^reports/(?!ui/)"), QStringLiteral("(^common/|/ui/)")},
    };
    int files = 0;
    for (QDirIterator it(src.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        ++files;
        for (const Rule& layer : layers) {
            if (!QRegularExpression(layer.files).match(relative).hasMatch()) continue;
            const QRegularExpression forbidden(layer.forbidden);
            for (const QString& header : includes(path))
                EXPECT_FALSE(forbidden.match(header).hasMatch())
                    << relative.toStdString() << " includes " << header.toStdString();
        }
    }
    EXPECT_GT(files, 100); // the tree was found
}

} // namespace
