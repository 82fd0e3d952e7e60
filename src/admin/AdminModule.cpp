#include "admin/AdminModule.h"

namespace admin {

int requiredInt(const Arguments& a, const char* name) {
    const auto value = a.option(QLatin1String(name));
    if (!value) throw UsageError(std::string("falta la opción ") + name);
    bool ok = false;
    const int n = value->toInt(&ok);
    if (!ok) throw UsageError(std::string(name) + " debe ser un número entero");
    return n;
}

QString required(const Arguments& a, const char* name) {
    const auto value = a.option(QLatin1String(name));
    if (!value) throw UsageError(std::string("falta la opción ") + name);
    return *value;
}

} // namespace admin
