// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/EngineError.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

namespace store {

class Table;

// The legal constants of the tax, read from the parameters table each time the database
// opens. Before the first load, and for a key never found, numbers are 0, the text is empty
// and the date is the zero date.
struct Parameters {
    static QDate zeroDate() { return QDate(1899, 12, 30); }

    std::int64_t CANT_ANIO_LIQUIDABLES = 0;
    std::int64_t CANT_ANIO_POR_AVALUO = 0;
    double PORCENTAJE_MINIMO_LEGAL = 0.0;
    std::int64_t CORRIMIENTO_VENCIMIENTO = 0;
    QString MONEDA_VIGENTE;
    QDate FECHA_HASTA_COEFICIENTE = zeroDate();

    // The keys in the order they are loaded, with their values written back in the
    // program's formats ("CLAVE", "valor").
    std::vector<std::pair<QString, QString>> asText() const;
};

// Loads the parameters from the open parameters table, key by key in their order. A missing
// key keeps its previous value. A value that does not convert stops the load there: the
// keys after it keep their values and ParameterError tells which key and value failed.
void loadParameters(Table& TParametros, Parameters& p);

class ParameterError : public EngineError {
public:
    using EngineError::EngineError;
};

} // namespace store
