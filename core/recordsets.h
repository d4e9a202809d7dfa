#pragma once
// The routine with which the program opens an updatable record set.

#include "platform/recordset.h"

namespace GlobalFunctions {

// The record set of the query on the connection, its values bound in order to
// the "?" of the text; nothing when it fails (the error is trapped and reported).
veld::RecordsetPtr OpenMyRecordset(const veld::ConnectionPtr& connection, const QString& sql,
                                   const QVariantList& values = {});

} // namespace GlobalFunctions
