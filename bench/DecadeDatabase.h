// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A decade of a busy office: 250,000 committed operations over ten years, every act of the
// shipped reference data, three parties each drawn from 40,000 withheld parties (so a party
// appears in many operations), a declaration for every month but the last, whose 5,000
// operations are still pending. The tables are filled through the CSV import, as
// `tramvel-admin importar` fills them.
//
// The database is built once and kept in the build directory (`decade-db`, beside the
// benchmark programs' folder), so every program of a run measures the same files; the
// benchmarks that change it work on copies.
#include "store/Catalog.h"
#include "store/Crypto.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/Query.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace bench {

inline constexpr int kDecade = 250000;
inline constexpr int kDecadeParties = 40000;
inline constexpr int kDecadePending = 5000;
inline constexpr int kPartiesPerOperation = 3;
inline constexpr int kRegulars = 3000;
// Bump when the generated data changes, so a kept database is built again.
inline constexpr const char* kDecadeVersion = "2";

// A fixed pseudo-random sequence, so every build holds the same rows.
class Lcg {
public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state_ = 20260302;
};

// The acts of the shipped reference data: code and whether it is a vehicle act.
struct Act {
    QByteArray code;
    bool vehicle = false;
};

inline std::vector<Act> shippedActs() {
    std::vector<Act> acts;
    const QList<QByteArray> lines = store::shippedCsv(store::tableDef("TActividades")).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const QByteArray code = line.left(line.indexOf(','));
        if (!acts.empty() && acts.back().code == code) continue; // a later validity row
        acts.push_back({code, line.endsWith(",A")});
    }
    return acts;
}

// Streams a CSV into a temporary file and imports it into `table`.
class CsvLoad {
public:
    CsvLoad(store::Database& db, const char* table, const QByteArray& header)
        : db_(db), def_(store::tableDef(QLatin1String(table))) {
        if (!file_.open()) throw std::runtime_error("no temporary file for the generator");
        add(header);
    }
    void add(const QByteArray& line) {
        buffer_ += line;
        buffer_ += '\n';
        if (buffer_.size() > (1 << 20)) flush();
    }
    void import() {
        flush();
        file_.seek(0);
        store::importCsv(db_, def_, file_);
    }

private:
    void flush() {
        file_.write(buffer_);
        buffer_.clear();
    }
    store::Database& db_;
    const store::TableDef& def_;
    QTemporaryFile file_;
    QByteArray buffer_;
};

inline QByteArray num(std::int64_t n) {
    return QByteArray::number(static_cast<qlonglong>(n));
}
inline QByteArray money(double v) {
    return QByteArray::number(v, 'f', 2);
}

inline void buildDecade(const QString& dir) {
    store::initDatabase(dir);
    store::Database db(dir, store::Database::Checks::Off);
    db.open();
    Lcg rnd;
    {
        CsvLoad agents(db, "TAgentes", "Agente_id,Codigo_actividad,Razon_social,Cuit");
        agents.add("1,0000001,REGISTRO SECCIONAL 1,30500000017");
        agents.import();
    }
    static const char* const kStreets[] = {"SAN MARTIN", "BELGRANO", "RIVADAVIA",  "MITRE",
                                           "SARMIENTO",  "LAPRIDA",  "ENTRE RIOS", "MENDOZA"};
    static const char* const kTowns[] = {"SAN JUAN",    "RIVADAVIA", "CHIMBAS", "RAWSON",
                                         "SANTA LUCIA", "POCITO",    "CAUCETE", "ALBARDON"};
    static const char* const kNames[] = {
        "GONZALEZ", "RODRIGUEZ", "FERNANDEZ", "LOPEZ", "MARTINEZ", "PEREZ",  "GOMEZ",
        "DIAZ",     "SANCHEZ",   "ROMERO",    "SOSA",  "ALVAREZ",  "TORRES", "RUIZ"};
    {
        CsvLoad parties(db, "TRetenidos",
                        "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,Localidad,"
                        "Provincia,Importado");
        for (int i = 1; i <= kDecadeParties; ++i) {
            const bool company = i % 9 == 0;
            const QByteArray name =
                company ? "TRANSPORTES " + QByteArray(kNames[rnd.below(14)]) + " S.A."
                        : QByteArray(kNames[rnd.below(14)]) + " " + kNames[rnd.below(14)] + " " +
                              num(i);
            parties.add(num(i) + "," + name + "," + (company ? "C" : "D") + "," +
                        num((company ? 30000000000LL : 20000000000LL) + 7919LL * i) + "," +
                        kStreets[rnd.below(8)] + " " + num(100 + rnd.below(3000)) + "," +
                        num(5400 + rnd.below(40)) + "," + kTowns[rnd.below(8)] + ",SAN JUAN,S");
        }
        parties.import();
    }
    const std::vector<Act> acts = shippedActs();
    const QDate start(2016, 1, 1);
    const int days = static_cast<int>(start.daysTo(QDate(2025, 12, 31)));
    {
        CsvLoad ops(db, "TOperaciones",
                    "Operacion_id,Agente_id,Anio,Anticipo,Codigo_actividad,Fecha_operacion,"
                    "Base_imponible,Alicuota,Impuesto_sellos,Total_impuesto_retenido,"
                    "Complemento_minimo,Acepto,Minimo,Impuesto_x_parte,Anio_fabricacion,"
                    "Tipo_automotor,Col01,Col02,Numero_comprobante,Fecha_actualizacion,Anulado,"
                    "Intereses,Recargo_x_mora,Porcentaje_transferencia,Numero_recibo");
        CsvLoad links(db, "TIntervinientes",
                      "Operacion_id,Retenido_id,Acepto,Impuesto_x_parte,Total_Impuesto_x_parte");
        for (int i = 1; i <= kDecade; ++i) {
            // Dates rise with the operation, over ten years; the last ones are pending.
            const QDate date = start.addDays(static_cast<qint64>(days) * (i - 1) / kDecade);
            const bool pending = i > kDecade - kDecadePending;
            const Act& act =
                acts[static_cast<std::size_t>(rnd.below(static_cast<int>(acts.size())))];
            const double base = 1000.0 + rnd.below(5000000) / 100.0;
            const double tax = base * 0.015;
            const QByteArray dd = date.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
            QByteArray row =
                num(i) + ",1," +
                (pending ? QByteArray(",") : num(date.year()) + "," + num(date.month())) + "," +
                act.code + "," + dd + "," + money(base) + ",1.5," + money(tax) + "," + money(tax) +
                ",0,S,50," + money(tax / kPartiesPerOperation) + ",";
            if (act.vehicle)
                row += num(2000 + rnd.below(25)) + ",0" + num(1 + rnd.below(9)) + ",ABC," +
                       num(100 + rnd.below(900));
            else
                row += ",,,";
            // An annulled operation has lost its receipt.
            const bool annulled = i % 97 == 0;
            row += "," + num(i) + "," + dd + "," + (annulled ? "S" : "N") + ",0,0,100," +
                   (annulled ? QByteArray() : num(1000000 + i));
            ops.add(row);
            // Parties recur: the first comes from a few thousand regular ones, the others
            // from the long tail, each from its own half of it so the three differ.
            const int tail = (kDecadeParties - kRegulars) / 2;
            const int drawn[kPartiesPerOperation] = {1 + rnd.below(kRegulars),
                                                     1 + kRegulars + rnd.below(tail),
                                                     1 + kRegulars + tail + rnd.below(tail)};
            for (const int party : drawn) {
                links.add(num(i) + "," + num(party) + ",S," + money(tax / kPartiesPerOperation) +
                          "," + money(tax / kPartiesPerOperation));
            }
        }
        ops.import();
        links.import();
    }
    {
        CsvLoad decls(db, "TDecl_juradas",
                      "Agente_id,Anio,Anticipo,Rectificativa,Total_sujeto_retencion,"
                      "Total_retenido,Monto_a_cuenta,Presentada,Total_intereses,"
                      "Total_recargo_x_mora,Total_Impuesto_sellos");
        for (QDate m = start; m < QDate(2025, 12, 1); m = m.addMonths(1))
            decls.add("1," + num(m.year()) + "," + num(m.month()) +
                      ",0,1000000.00,15000.00,0,S,0,0,15000.00");
        decls.import();
    }
}

// The directory of the decade database, built on first use and kept for later runs.
inline const QString& decadeDatabase() {
    static const QString dir = [] {
        const QString root = qEnvironmentVariable(
            "TRAMVEL_BENCH_DATA",
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../decade-db")));
        const QString d = QDir(root).filePath(QStringLiteral("Base"));
        const QString stamp = QDir(root).filePath(QStringLiteral(".version"));
        QFile kept(stamp);
        if (kept.open(QIODevice::ReadOnly) && kept.readAll() == kDecadeVersion) return d;
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        buildDecade(d);
        QSaveFile mark(stamp);
        if (!mark.open(QIODevice::WriteOnly) || mark.write(kDecadeVersion) < 0 || !mark.commit())
            throw std::runtime_error("cannot mark the decade database");
        return d;
    }();
    return dir;
}

// Replaces the table files of `to` by those of `from`.
inline void copyTableFiles(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const store::TableDef& t : store::catalog()) {
        const QString target = QDir(to).filePath(t.fileName());
        QFile::remove(target);
        QFile::copy(QDir(from).filePath(t.fileName()), target);
    }
}

// A copy of the decade database that a benchmark may change, made once per program.
struct DecadeCopy {
    QTemporaryDir tmp;
    QString dir = QDir(tmp.path()).filePath(QStringLiteral("Base"));
    DecadeCopy() { copyTableFiles(decadeDatabase(), dir); }
    std::uint64_t bytes() const {
        std::uint64_t total = 0;
        for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files))
            total += f.size();
        return total;
    }
};

// The bare open: each of the eighteen files opened with the raw key and its schema read,
// nothing else. False when a file did not open.
inline bool bareOpen(const QString& dir) {
    const QByteArray key = "PRAGMA key = \"x'" + store::tableKeyHex() + "'\"";
    bool opened = true;
    for (const store::TableDef& t : store::catalog()) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(QDir(dir).filePath(t.fileName()).toUtf8().constData(), &raw,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw, key.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
        if (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            opened = false;
        sqlite3_close(raw);
    }
    return opened;
}

} // namespace bench
