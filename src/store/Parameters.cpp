// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Parameters.h"

#include "store/Formats.h"
#include "store/Table.h"

#include <functional>

namespace store {

namespace {

// One parameter: its key and how its text is stored into the parameters.
struct Loader {
    // The key is looked up in the parameters table. `store` turns the stored text into the field,
    // and `text` turns the field back into that text for asText.
    const char* key;
    std::function<void(Parameters&, const QString&)> store;
    std::function<QString(const Parameters&)> text;
};

// Built once on first use. The order of the entries is the order in which asText lists the
// parameters and loadParameters reads them.
const std::vector<Loader>& loaders() {
    using formats::toInt;
    static const std::vector<Loader> all = {
        {"CANT_ANIO_LIQUIDABLES",
         [](Parameters& p, const QString& v) { p.CANT_ANIO_LIQUIDABLES = toInt(v); },
         [](const Parameters& p) { return QString::number(p.CANT_ANIO_LIQUIDABLES); }},
        {"CANT_ANIO_POR_AVALUO",
         [](Parameters& p, const QString& v) { p.CANT_ANIO_POR_AVALUO = toInt(v); },
         [](const Parameters& p) { return QString::number(p.CANT_ANIO_POR_AVALUO); }},
        {"PORCENTAJE_MINIMO_LEGAL",
         [](Parameters& p, const QString& v) {
             p.PORCENTAJE_MINIMO_LEGAL = static_cast<double>(formats::toFloat(v));
         },
         [](const Parameters& p) { return formats::floatToText(p.PORCENTAJE_MINIMO_LEGAL); }},
        {"CORRIMIENTO_VENCIMIENTO",
         [](Parameters& p, const QString& v) { p.CORRIMIENTO_VENCIMIENTO = toInt(v); },
         [](const Parameters& p) { return QString::number(p.CORRIMIENTO_VENCIMIENTO); }},
        {"MONEDA_VIGENTE", [](Parameters& p, const QString& v) { p.MONEDA_VIGENTE = v; },
         [](const Parameters& p) { return p.MONEDA_VIGENTE; }},
        {"FECHA_HASTA_COEFICIENTE",
         [](Parameters& p, const QString& v) { p.FECHA_HASTA_COEFICIENTE = formats::toDate(v); },
         [](const Parameters& p) { return formats::dateToText(p.FECHA_HASTA_COEFICIENTE); }},
    };
    return all;
}

} // namespace

// Gives one pair for each parameter, key first and then the field's current text, including
// parameters the table never supplied.
std::vector<std::pair<QString, QString>> Parameters::asText() const {
    std::vector<std::pair<QString, QString>> out;
    for (const Loader& l : loaders())
        out.emplace_back(QString::fromLatin1(l.key), l.text(*this));
    return out;
}

void loadParameters(Table& TParametros, Parameters& p) {
    // With a closed table, or a key the table lacks, the field keeps whatever `p` already held.
    // Each found row's Valor is read after findKey positions the table on it.
    if (!TParametros.isOpen()) return;
    for (const Loader& l : loaders()) {
        const QString key = QString::fromLatin1(l.key);
        if (!TParametros.findKey({Value(key)})) continue;
        const QString value = TParametros.field(QStringLiteral("Valor")).asText();
        // The first text that fails to convert stops the load, and parameters before it are
        // already stored in `p`. The error names the key and the raw text, as in "Parámetro
        // CANT_ANIO_LIQUIDABLES = 'x': …".
        try {
            l.store(p, value);
        } catch (const formats::ConversionError& e) {
            throw ParameterError(
                QStringLiteral("Parámetro %1 = '%2': %3").arg(key, value, e.message()));
        }
    }
}

} // namespace store
