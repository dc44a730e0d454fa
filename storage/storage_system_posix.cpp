#include "storage/storage_system.h"

namespace normodoc {

const char* libpqName() {
    return "libpq.so.5";
}

QString libpqAdvice() {
    return QStringLiteral(
        "Для работы с сервером программе нужен пакет libpq5: установите его (sudo apt "
        "install libpq5) и запустите программу заново.");
}

void prepareSqliteFiles() {}

}  // namespace normodoc
