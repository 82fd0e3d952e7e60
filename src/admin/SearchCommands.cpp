// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin buscar and duplicado: any operation of the agent found by its data, and the
// reprint of its receipt.
#include "admin/AdminCommands.h"
#include "admin/AdminModule.h"

#include "reports/DuplicateReceipt.h"
#include "reports/engine/Paint.h"
#include "search/OperationSearch.h"
#include "store/TDModulo.h"

#include <QDate>

namespace admin {

namespace {

QString optionText(const Arguments& a, const char* name) {
    return a.option(QLatin1String(name)).value_or(QString());
}

// Rows are read a page at a time, as the screen reads them.
constexpr std::size_t kPage = 256;
// The operations the search's walk meets between one look for full pages and the next.
constexpr std::size_t kWalkSlice = 4096;

int buscar(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const search::Criteria criteria = search::parseCriteria(
        {optionText(a, "--comprobante"), optionText(a, "--recibo"), optionText(a, "--patente"),
         optionText(a, "--documento"), optionText(a, "--nombre"), optionText(a, "--desde"),
         optionText(a, "--hasta"), optionText(a, "--actividad"), optionText(a, "--periodo"),
         optionText(a, "--estado")});
    AdminModule m(a);
    store::TDModulo& dm = *m.dm;
    // Lines go out as the operations are found: the first at once, however many follow.
    search::SearchRun run(dm.database(), dm.TAgentes->field(QStringLiteral("Agente_id")).value(),
                          criteria);
    const bool csv = a.flag(QStringLiteral("--csv"));
    // A text stream drops a mark found in its text; it writes its own at the start instead.
    if (csv) {
        out.setGenerateByteOrderMark(true);
        out << QString::fromUtf8(search::csvHeader(false));
    }
    std::size_t written = 0;
    const auto write = [&](bool all) {
        const std::span<const std::int64_t> ids(run.ids());
        while (written < ids.size() && (all || ids.size() - written >= kPage)) {
            const std::size_t count = std::min(kPage, ids.size() - written);
            for (const search::Row& r :
                 search::readRows(dm.database(), ids.subspan(written, count)))
                out << QString::fromUtf8(csv ? search::csvLine(r) : search::jsonLine(r));
            written += count;
        }
        out.flush();
    };
    write(true);
    while (!run.more(kWalkSlice))
        write(false);
    write(true);
    return 0;
}

int duplicado(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const std::optional<QString> pdf = a.option(QStringLiteral("--pdf"));
    if (!pdf || pdf->isEmpty()) throw UsageError("falta --pdf ARCHIVO.pdf");
    const std::optional<std::int64_t> receipt = search::parseReceipt(required(a, "--comprobante"));
    if (!receipt) throw UsageError("falta el número de --comprobante");
    reports::DuplicateCopies copies = reports::DuplicateCopies::Both;
    if (const auto which = a.option(QStringLiteral("--copia"))) {
        if (*which == QLatin1String("contribuyente"))
            copies = reports::DuplicateCopies::Contributors;
        else if (*which == QLatin1String("agente"))
            copies = reports::DuplicateCopies::Agent;
        else if (*which != QLatin1String("ambas"))
            throw UsageError("--copia debe ser ambas, contribuyente o agente");
    }
    AdminModule m(a);
    store::TDModulo& dm = *m.dm;
    const std::int64_t id = reports::operationOfReceipt(dm, *receipt);
    if (id == 0) {
        err << "tramvel-admin: no existe el comprobante N° " << search::receiptText(*receipt)
            << ".\n";
        return 1;
    }
    const std::vector<reports::Document> docs =
        reports::duplicateReceipt(dm, id, QDate::currentDate(), copies);
    // Both copies in one file, one after the other, as they would come out of the printer.
    reports::Document file = docs.front();
    for (std::size_t i = 1; i < docs.size(); ++i)
        file.pages.insert(file.pages.end(), docs[i].pages.begin(), docs[i].pages.end());
    reports::writePdf(file, *pdf);
    out << "Duplicado del comprobante N° " << search::receiptText(*receipt) << " escrito en "
        << *pdf << "\n";
    return 0;
}

const Registration buscarCommand{
    QStringLiteral("buscar"),
    {buscar,
     {QStringLiteral("--csv")},
     "  tramvel-admin buscar [--dir DIR] [--comprobante N] [--recibo N] [--patente TEXTO]\n"
     "                [--documento N] [--nombre TEXTO] [--desde DD/MM/AAAA] [--hasta DD/MM/AAAA]\n"
     "                [--actividad COD] [--periodo MM/AAAA]\n"
     "                [--estado pendiente|declarada|anulada] [--csv]\n",
     "Busca operaciones del agente (pendientes, declaradas y anuladas), las más nuevas primero; "
     "escribe una línea JSON por operación, o el CSV de la exportación con --csv. Sin criterios "
     "lista las últimas 200."}};

const Registration duplicadoCommand{
    QStringLiteral("duplicado"),
    {duplicado,
     {},
     "  tramvel-admin duplicado [--dir DIR] --comprobante N [--copia ambas|contribuyente|agente]\n"
     "                --pdf ARCHIVO.pdf\n",
     "Escribe en un archivo PDF el duplicado del comprobante de retención de una operación."}};

} // namespace

} // namespace admin
