#pragma once
// The reference index layout (Data/OnlineR.DAT, also Help/Index.DAT): one header
// item, then records of Id, Parent and Name, with File after them when Parent
// is below 0 (a table inside the folder whose Id is minus Parent).

#include <QString>
#include <cstdint>
#include <functional>

class TeskKeyedList;
namespace veld {
class ItemReader;
}

struct ReferenceIndexRecord {
    int id = 0;
    int parent = 0; // 0 top-level folder, > 0 folder inside folder Parent, < 0 table
    QString name;
    QString file; // only for tables
    bool IsTable() const { return parent < 0; }
};

namespace veld {

// Raises "Input past end of file" (62): a data file ended before an item it must have.
[[noreturn]] void RaisePastEnd();
// The next item of a data file; raises "Input past end of file" (62) at the end.
QString ReadRequiredItem(ItemReader& reader);
// The next item read as a whole number (Basic's CLng: raises when it is none).
std::int32_t ReadWholeNumber(ItemReader& reader);

// Reads the index file at path record by record (the header item is skipped)
// and hands each record to onRecord until it answers false. A record that cannot
// be read (an Id or Parent that is no number, a record cut off by the end of the
// file) raises; the records handed over before it stay handled.
void ReadReferenceIndex(const QString& path,
                        const std::function<bool(const ReferenceIndexRecord&)>& onRecord);

} // namespace veld
