// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ExportCheck.h"
#include "store/FileSync.h"

#include "declarations/ExportFile.h"
#include "declarations/PassCode.h"
#include "declarations/RecordText.h"
#include "store/EngineError.h"
#include "store/Windows1252.h"

#include <cerrno>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace declarations {

// Each total is read twice: as the declared figure from the "100" record (fields 3 to 7, its float
// fields) and as a per-operation figure from the "120" record (fields 15 to 24). readRecord copies
// the first into out_.declared[k] and adds the second into out_.summed[k] for each operation not
// annulled, using this order of k.
const std::array<TotalName, 5> kTotalNames = {{
    {"Total_sujeto_retencion", "Base_imponible", 3, 15},
    {"Total_intereses", "Intereses", 4, 22},
    {"Total_recargo_x_mora", "Recargo_x_mora", 5, 23},
    {"Total_Impuesto_sellos", "Impuesto_sellos", 6, 21},
    {"Total_retenido", "Total_impuesto_retenido", 7, 24},
}};

namespace {

// Fields each record must have, with the type itself counted as field 0: a "120" has 25, so fields
// 1 to 24. A type not listed here is refused.
const std::map<QString, int> kFieldCounts = {{"100", 8}, {"110", 13}, {"120", 25},
                                             {"121", 4}, {"130", 8},  {"D00", 2}};

// Where the reader stands in the line sequence.
enum class Expect { Header, CheckCode, Declaration, Agent, Body, Done };

// A line of the set: its file (and the file's disk) and its number there.
struct Place {
    QString file;
    // Zero while a file's name or bytes are being checked, before any line is read; faultAt then
    // names only the file.
    int line = 0;
    int disk = 0;
};

// A withheld party's document: type and number, one party each in the register.
using Document = std::pair<QString, QString>;

// A party of the operations: its name, as each record of it writes it, and where it first
// appears.
struct Party {
    QString name;
    // Where the document first appeared, so that a later disagreement on the name can point back
    // to it.
    Place first;
};

// Reads the files of one set in disk order, one line at a time, moving through Expect. Counts and
// totals go into out_. The first fault throws ExportError with the file and line, so a set is
// either read to Eof or refused.
class Reader {
public:
    explicit Reader(ExportCheck& out) : out_(out) {}

    // Call once per disk, from disk 1 up, with `last` true only on the final file; then call
    // finish.
    void readFile(const QString& path, int disk, bool last);
    void finish();

private:
    [[noreturn]] void fault(const QString& what) const { faultAt(here(), what); }
    [[noreturn]] static void faultAt(const Place& at, const QString& what) {
        throw ExportError(
            at.line > 0 ? QStringLiteral("%1, línea %2: %3").arg(at.file).arg(at.line).arg(what)
                        : QStringLiteral("%1: %2").arg(at.file, what));
    }
    Place here() const { return {file_, lineNo_, disk_}; }
    void checkText(const QStringList& f) const;
    void closeOperation();
    void readParty(const QStringList& f);
    void readWithheld(const QStringList& f);
    void checkEveryPartyListed() const;
    void readLine(const QString& line, bool lastOfFile, bool lastFile, int disk);
    void readRecord(const QString& type, const QStringList& f);
    void checkInt(const QStringList& f, int i, bool allowEmpty = true) const;
    void checkFloat(const QStringList& f, int i) const;
    void checkDate(const QStringList& f, int i) const;

    // Filled in place; checkExportFiles returns it only when every file has been read without
    // fault.
    ExportCheck& out_;
    QString file_;
    int disk_ = 0;
    int lineNo_ = 0;
    // Not reset between files: the header and check code open only disk 1, and disk 2 carries on
    // wherever the body stood.
    Expect expect_ = Expect::Header;
    // The type of the last record other than D00, so that a "121" on the next disk may still
    // follow its "120".
    QString lastType_;
    QString cuit_;
    // The "100" record, kept for the pass-code check of the "110" that follows it.
    QStringList declaration_;
    // The "120" record whose first "121" has not come yet.
    std::optional<Place> partyless_;
    std::set<Document> operationParties_; // of the current operation
    std::map<Document, Party> parties_;   // of every operation
    std::set<Document> withheld_;         // the "130" records
};

void Reader::readFile(const QString& path, int disk, bool last) {
    file_ = QFileInfo(path).fileName();
    disk_ = disk;
    lineNo_ = 0;
    // The disk number without leading zeros, then the ten-digit pass code: the second file of a
    // set is "2" followed by those ten digits and ".dra".
    static const QRegularExpression name(QStringLiteral("^([1-9][0-9]*)([0-9]{10})\\.dra$"));
    const auto m = name.match(file_);
    if (!m.hasMatch()) fault(QStringLiteral("el nombre no es <disco><código de pase>.dra"));
    if (m.captured(1).toInt() != disk)
        fault(QStringLiteral("se esperaba el archivo del disco %1").arg(disk));
    // The first file's name sets the pass code; every later file must carry the same one.
    if (out_.passCode.isEmpty())
        out_.passCode = m.captured(2);
    else if (out_.passCode != m.captured(2))
        fault(QStringLiteral("el código de pase no es el del disco 1 (%1)").arg(out_.passCode));

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fault(QStringLiteral("no se puede leer: ") + store::fileErrorText(f, errno));
    const QByteArray bytes = f.readAll();
    QString text;
    try {
        text = store::windows1252::decode(bytes);
    } catch (const store::EngineError& e) {
        // A decoding failure is reported as a fault of this file.
        fault(e.message());
    }
    // With the final CR LF required, splitting "A\r\nB\r\n" gives "A", "B" and an empty text. Only
    // that empty text is dropped.
    if (!text.endsWith(QLatin1String("\r\n")))
        fault(QStringLiteral("la última línea no termina en CR LF"));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast(); // what follows the last CR LF, which is empty
    for (int i = 0; i < lines.size(); ++i) {
        lineNo_ = i + 1;
        // A bare CR or LF left inside a line means the file mixed its line ends.
        if (lines[i].contains(QLatin1Char('\r')) || lines[i].contains(QLatin1Char('\n')))
            fault(QStringLiteral("fin de línea distinto de CR LF"));
        readLine(lines[i], i + 1 == lines.size(), last, disk);
    }
    if (lines.isEmpty()) fault(QStringLiteral("el archivo está vacío"));
}

void Reader::readLine(const QString& line, bool lastOfFile, bool lastFile, int disk) {
    // Header and check code are the first two lines of the set. Every later line goes on to the
    // Eof, D00 and record checks below.
    switch (expect_) {
    case Expect::Header:
        if (line != QLatin1String(kHeader))
            fault(QStringLiteral("se esperaba el encabezado %1").arg(QLatin1String(kHeader)));
        expect_ = Expect::CheckCode;
        return;
    case Expect::CheckCode:
        // Derived from the pass code in the first file's name, and checked again against field 11
        // of the "110".
        out_.checkCode = checkCode(out_.passCode);
        if (line != out_.checkCode)
            fault(QStringLiteral("el código de verificación \"%1\" no corresponde al código de "
                                 "pase %2 (se esperaba \"%3\")")
                      .arg(line, out_.passCode, out_.checkCode));
        expect_ = Expect::Declaration;
        return;
    default:
        break;
    }
    if (line == QLatin1String(kEof)) {
        // Body is reached only after a "100" and a "110".
        if (expect_ != Expect::Body) fault(QStringLiteral("Eof antes de los registros 100 y 110"));
        // Nothing may follow it, so no line ever finds the reader done.
        if (!lastOfFile || !lastFile) fault(QStringLiteral("Eof no es la última línea del juego"));
        // The last operation needs its party, and every party needs its "130", before the set can
        // end.
        closeOperation();
        checkEveryPartyListed();
        expect_ = Expect::Done;
        return;
    }
    QStringList fields;
    // The first field is the record type.
    if (!record::parse(line, fields)) fault(QStringLiteral("registro mal formado"));
    const QString type = fields.first();
    const auto count = kFieldCounts.find(type);
    if (count == kFieldCounts.end())
        fault(QStringLiteral("tipo de registro desconocido \"%1\"").arg(type));
    if (fields.size() != count->second)
        fault(QStringLiteral("el registro %1 tiene %2 campos; debe tener %3")
                  .arg(type)
                  .arg(fields.size())
                  .arg(count->second));
    checkText(fields);
    // D00 passes the set on to the next disk. It must be the last line of a file that is not the
    // last, and must name the next disk: field 1 is "2" on disk 1.
    if (type == QLatin1String("D00")) {
        if (!lastOfFile) fault(QStringLiteral("el registro D00 no es la última línea del archivo"));
        if (lastFile)
            fault(QStringLiteral("el archivo sigue en el disco %1, que no se dio").arg(fields[1]));
        if (fields[1] != QString::number(disk + 1))
            fault(QStringLiteral("el registro D00 debe nombrar el disco %1").arg(disk + 1));
        ++out_.records[type];
        return;
    }
    // Every file but the last must end in D00.
    if (lastOfFile && !lastFile) fault(QStringLiteral("falta el registro D00 al final del disco"));
    readRecord(type, fields);
    ++out_.records[type];
    lastType_ = type;
}

void Reader::readRecord(const QString& type, const QStringList& f) {
    // Order of the set: "100", then "110", then operations ("120" with their "121"), then the
    // "130" records.
    const bool inBody = expect_ == Expect::Body;
    if (type == QLatin1String("100")) {
        if (expect_ != Expect::Declaration) fault(QStringLiteral("registro 100 fuera de lugar"));
        checkInt(f, 1, false);
        checkInt(f, 2, false);
        // The anticipo is a month, 1 to 12. The year in field 1 and the anticipo must both be
        // present.
        const int month = f[2].toInt();
        if (month < 1 || month > 12) fault(QStringLiteral("el anticipo %1 no es un mes").arg(f[2]));
        for (int i = 3; i < 8; ++i)
            checkFloat(f, i);
        declaration_ = f;
        for (std::size_t k = 0; k < kTotalNames.size(); ++k)
            out_.declared[k] = f[kTotalNames[k].declarationField].toDouble();
        expect_ = Expect::Agent;
    } else if (type == QLatin1String("110")) {
        if (expect_ != Expect::Agent) fault(QStringLiteral("registro 110 fuera de lugar"));
        checkInt(f, 6);
        checkInt(f, 10);
        if (f[11] != out_.checkCode)
            fault(QStringLiteral("el código de verificación del registro 110 no es \"%1\"")
                      .arg(out_.checkCode));
        cuit_ = f[2];
        // The pass code is worked out again from the CUIT, the year, the anticipo and fields 3 and
        // 7 of the "100", which kTotalNames gives as the base and the amount withheld. It must
        // equal the code in the file names.
        CodeInputs in{cuit_, declaration_[1].toInt(), declaration_[2].toInt(),
                      declaration_[3].toDouble(), declaration_[7].toDouble()};
        QString computed;
        try {
            computed = passCode(in);
        } catch (const ConversionError& e) {
            fault(e.message());
        }
        if (computed != out_.passCode)
            fault(QStringLiteral("el código de pase de los datos es %1, no el del nombre %2")
                      .arg(computed, out_.passCode));
        expect_ = Expect::Body;
    } else if (type == QLatin1String("120")) {
        // Once a "130" has come, no operation may start again.
        if (!inBody || lastType_ == QLatin1String("130"))
            fault(QStringLiteral("registro 120 fuera de lugar"));
        // The operation before this one must have had a party. This one waits in partyless_ until
        // its first "121".
        closeOperation();
        partyless_ = here();
        operationParties_.clear();
        static const QRegularExpression receipt(QStringLiteral("^[0-9]{10}$"));
        // An empty receipt number is allowed; otherwise it must be exactly ten digits.
        if (!f[1].isEmpty() && !receipt.match(f[1]).hasMatch())
            fault(
                QStringLiteral("el número de comprobante \"%1\" no tiene diez dígitos").arg(f[1]));
        for (int i : {2, 4, 5})
            checkDate(f, i);
        if (f[3] != QLatin1String("S") && f[3] != QLatin1String("N"))
            fault(QStringLiteral("Anulado debe ser S o N, no \"%1\"").arg(f[3]));
        checkInt(f, 9);
        checkInt(f, 10);
        for (int i = 15; i < 25; ++i)
            checkFloat(f, i);
        // Annulled operations ("S") are checked but left out of the sums.
        if (f[3] == QLatin1String("N"))
            for (std::size_t k = 0; k < kTotalNames.size(); ++k)
                out_.summed[k] += f[kTotalNames[k].operationField].toDouble();
    } else if (type == QLatin1String("121")) {
        // A "121" may follow only its "120" or another "121". Because D00 is skipped in lastType_,
        // this may cross disks.
        if (lastType_ != QLatin1String("120") && lastType_ != QLatin1String("121"))
            fault(QStringLiteral("registro 121 sin su operación 120"));
        readParty(f);
    } else if (type == QLatin1String("130")) {
        if (!inBody) fault(QStringLiteral("registro 130 fuera de lugar"));
        // The first "130" closes the last operation.
        closeOperation();
        checkInt(f, 5);
        readWithheld(f);
    }
}

// The authority's software reads texts between quotes, one record a line: a control character
// would reach it inside a name.
void Reader::checkText(const QStringList& f) const {
    // The fault counts the type as field 1 and shows the character in four hex digits: a tab gives
    // U+0009. Both C0 controls and the range 0x7f to 0x9f are refused.
    for (qsizetype i = 0; i < f.size(); ++i)
        for (const QChar c : f[i])
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
                fault(QStringLiteral("el campo %1 tiene un carácter de control (U+%2)")
                          .arg(i + 1)
                          .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')));
}

// An operation is written with its parties, at least one.
void Reader::closeOperation() {
    // The fault points to the "120" without parties, not to the line that closed it.
    if (partyless_)
        faultAt(*partyless_, QStringLiteral("la operación no tiene partes (registro 121)"));
}

void Reader::readParty(const QStringList& f) {
    partyless_.reset();
    const Document document{f[2], f[3]};
    if (!operationParties_.insert(document).second)
        fault(QStringLiteral("el documento %1 %2 ya es parte de esta operación").arg(f[2], f[3]));
    // try_emplace keeps the first name and place. A later record of the same document under
    // another name faults, citing where the first was written.
    const auto [known, added] = parties_.try_emplace(document, Party{f[1], here()});
    if (!added && known->second.name != f[1])
        fault(QStringLiteral("el documento %1 %2 se llama \"%3\" en %4, línea %5")
                  .arg(f[2], f[3], known->second.name, known->second.first.file)
                  .arg(known->second.first.line));
}

// The withheld parties of the period are the parties of its operations, each once.
void Reader::readWithheld(const QStringList& f) {
    // Since no operation may follow a "130", every party is already in parties_ when the "130"s
    // are read.
    const Document document{f[2], f[3]};
    if (!withheld_.insert(document).second)
        fault(QStringLiteral("el documento %1 %2 ya tiene su registro 130").arg(f[2], f[3]));
    const auto party = parties_.find(document);
    if (party == parties_.end())
        fault(QStringLiteral("el documento %1 %2 no es parte de ninguna operación (registro 121)")
                  .arg(f[2], f[3]));
    if (party->second.name != f[1])
        fault(QStringLiteral("el documento %1 %2 se llama \"%3\" en %4, línea %5")
                  .arg(f[2], f[3], party->second.name, party->second.first.file)
                  .arg(party->second.first.line));
}

// Every party of an operation is among the withheld parties of the period.
void Reader::checkEveryPartyListed() const {
    // parties_ is ordered by document. So the missing party reported is picked by its first (disk,
    // line), to name the one that comes first in the files.
    const Party* first = nullptr;
    const Document* document = nullptr;
    for (const auto& [d, party] : parties_)
        if (!withheld_.contains(d) &&
            (!first || std::pair(party.first.disk, party.first.line) <
                           std::pair(first->first.disk, first->first.line))) {
            first = &party;
            document = &d;
        }
    if (first)
        faultAt(first->first, QStringLiteral("el documento %1 %2 no tiene su registro 130")
                                  .arg(document->first, document->second));
}

void Reader::checkInt(const QStringList& f, int i, bool allowEmpty) const {
    // An optional minus and no leading zeros: "007" is refused, "-0" is accepted. An empty field
    // passes unless allowEmpty is false.
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
    if (allowEmpty && f[i].isEmpty()) return;
    if (!integer.match(f[i]).hasMatch())
        fault(QStringLiteral("el campo %1 (\"%2\") no es un número entero").arg(i + 1).arg(f[i]));
}

void Reader::checkFloat(const QStringList& f, int i) const {
    if (f[i].isEmpty()) return;
    bool ok = false;
    // The text must be exactly what record::floatText writes for its value. Only at the magnitudes
    // in formFree is any plain decimal also taken. An empty field passes.
    const double v = f[i].toDouble(&ok);
    // Below 0.00001 and from 1e15 up the form is the writer's choice: ours takes an exponent,
    // another may write every digit.
    const bool formFree = v != 0 && (std::fabs(v) < 1e-5 || std::fabs(v) >= 1e15);
    if (!ok || (record::floatText(v) != f[i] && !(formFree && record::isPlainDecimal(f[i]))))
        fault(QStringLiteral("el campo %1 (\"%2\") no es un número en su forma más corta")
                  .arg(i + 1)
                  .arg(f[i]));
}

void Reader::checkDate(const QStringList& f, int i) const {
    if (f[i].isEmpty()) return;
    // The text must match dd/MM/yyyy and name a real day; an impossible day is refused.
    if (!QDate::fromString(f[i], QStringLiteral("dd/MM/yyyy")).isValid())
        fault(
            QStringLiteral("el campo %1 (\"%2\") no es una fecha dd/mm/aaaa").arg(i + 1).arg(f[i]));
}

void Reader::finish() {
    // Only an Eof sets Done. A set without one faults at the last line of the last file read.
    if (expect_ != Expect::Done) fault(QStringLiteral("falta Eof"));
}

} // namespace

// Disks are numbered from 1 by their position in `paths`. files is set only after every file and
// the final Eof have passed.
ExportCheck checkExportFiles(const QStringList& paths) {
    ExportCheck out;
    if (paths.isEmpty()) throw ExportError(QStringLiteral("No se indicó ningún archivo."));
    Reader reader(out);
    for (int i = 0; i < paths.size(); ++i)
        reader.readFile(paths[i], i + 1, i + 1 == paths.size());
    reader.finish();
    out.files = static_cast<int>(paths.size());
    return out;
}

} // namespace declarations
