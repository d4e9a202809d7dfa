/*
 * Runs the open inside a trap; the result starts out null and is assigned only on success, so
 * callers must test it before use.
 */
#include "core/recordsets.h"
#include "platform/trap.h"

namespace GlobalFunctions {

veld::RecordsetPtr OpenMyRecordset(const veld::ConnectionPtr& connection, const QString& sql,
                                   const QVariantList& values) {
    veld::RecordsetPtr result;
    veld::Trap(QStringLiteral("GlobalFunctions.OpenMyRecordset"),
               [&] { result = TeskUtility::OpenRecordset(connection, sql, values); });
    return result;
}

} // namespace GlobalFunctions
