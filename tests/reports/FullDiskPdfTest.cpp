// SPDX-License-Identifier: GPL-3.0-or-later
// PDF copies written to a folder that cannot take them: a full disk or a folder that refuses
// files gives a Spanish message and no PDF, whole or partial, under any name.
#include "ReportTestSupport.h"

#include "fixtures/TestDatabase.h"
#include "reports/TQRReport_Compro.h"
#include "reports/engine/Output.h"
#include "reports/ui/QtReportPrinter.h"
#include "store/EngineError.h"
#include "store/Table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Files of this process may not grow past `bytes` while it lives, as on a disk that fills up;
// a write beyond fails with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

reports::Document onePage() {
    reports::Document d;
    d.title = QStringLiteral("Listado de prueba");
    reports::Page page;
    for (int line = 0; line < 60; ++line)
        page.ops.push_back(reports::TextOp{QRectF(10, 10 + 4 * line, 190, 4),
                                           QStringLiteral("Renglón %1 del listado").arg(line),
                                           {}});
    d.pages.assign(3, page);
    return d;
}

QStringList everything(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(FullDiskPdf, AFullDiskOrARefusingFolderLeavesNoPdfAndSaysWhy) {
    const QTemporaryDir root;
    const QString full = QDir(root.path()).filePath("impresiones");
    struct Case {
        const char* what;
        QString folder;
        rlim_t limit; // RLIM_INFINITY: the folder refuses by itself
    };
    std::vector<Case> cases = {{"a disk that fills half way", full, 2000},
                               {"a disk full from the first byte", full, 0}};
    // Even a privileged user cannot create files there.
    QFile probe(QStringLiteral("/sys/prueba.pdf"));
    if (!probe.open(QIODevice::WriteOnly))
        cases.push_back({"a read-only folder", "/sys", RLIM_INFINITY});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = everything(c.folder);
        try {
            const FileSizeLimit limit(c.limit);
            const QString written = reports::saveInFolder(onePage(), c.folder);
            ADD_FAILURE() << "written: " << written.toStdString();
        } catch (const store::EngineError& e) {
            EXPECT_TRUE(e.message().startsWith("No se pudo escribir el archivo "))
                << e.message().toStdString();
            for (const char* english : {"denied", "space", "Unknown", "large"})
                EXPECT_FALSE(e.message().contains(english)) << e.message().toStdString();
        }
        EXPECT_EQ(everything(c.folder), before);
    }
    // A sound folder takes the same document whole.
    const QString written = reports::saveInFolder(onePage(), full);
    EXPECT_TRUE(reporttest::pdfFileText(written).contains("Renglón 59 del listado"));
}

// With no printer, the copy that cannot be saved is told as an error and the print fails.
TEST(FullDiskPdf, APrintThatCannotBeSavedAsPdfIsAFailure) {
    fixtures::TestModule m;
    reporttest::loadReceiptRows(m.db);
    store::TDModulo& dm = m.create();
    ASSERT_TRUE(dm.TOperaciones_temp->locate("Operacion_id", 10));
    const QString folder = QDir(dm.databaseDirectory()).filePath("impresiones");
    QDir().mkpath(folder);
    reports::QtReportPrinter printer(dm, nullptr, reports::QtReportPrinter::Devices::NoPrinter);
    m.dialogs.expectError(
        QStringLiteral(
            "No hay una impresora instalada.\r\"Comprobante 0000000012 - Contribuyentes\" "
            "no se pudo guardar: No se pudo escribir el archivo %1: el archivo es más "
            "grande de lo que admite el destino.")
            .arg(QDir(folder).filePath("Comprobante 0000000012 - Contribuyentes.pdf")));
    bool printed = true;
    {
        const FileSizeLimit limit(1000);
        printed = reports::printReceipt(dm, printer);
    }
    EXPECT_FALSE(printed);
    EXPECT_TRUE(everything(folder).isEmpty()) << everything(folder).join(' ').toStdString();
}
