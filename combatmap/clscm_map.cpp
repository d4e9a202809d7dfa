/*
 * Keeps a combat map's tokens and its fog grid, and turns both into a text record and back. The
 * grid is a vector of columns whose stored width and height are the last valid indexes, not
 * counts, so loops over it run up to and including them. Reading builds everything in local
 * variables and stores it only when the whole text has proved valid, so a broken record leaves the
 * map as it was. Tokens are found by their own GUID, and Update is the way to add or move one.
 */
#include "combatmap/clscm_map.h"

#include "combatmap/cmrecordtext.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/trap.h"

#include <algorithm>

using namespace veld::cm;

namespace {

const QString kSource = QStringLiteral("Veldmoran.clsCM_Map");

using Grid = std::vector<std::vector<bool>>;

// Bounds are inclusive: xBound 3 and yBound 2 give 4 columns of 3 cells, 12 in all.
Grid MakeGrid(std::int32_t xBound, std::int32_t yBound, bool value) {
    return Grid(static_cast<size_t>(xBound) + 1,
                std::vector<bool>(static_cast<size_t>(yBound) + 1, value));
}

// Reads the fog text's cells, column by column, into a grid of the given
// bounds. Every cell must be filled and no run may reach past the last cell;
// anything else raises an error and the grid is not to be used.
QString ReadFog(const QString& text, Grid& grid, std::int32_t xBound, std::int32_t yBound) {
    const QString source = kSource + QStringLiteral(".DeSerializeFOW");
    qsizetype pos = 0;
    // The cells still owed by the current run. It is kept outside both loops because a run may go
    // on from the foot of one column into the next.
    std::int64_t count = 0;
    bool value = false;
    const std::int64_t cells = (static_cast<std::int64_t>(xBound) + 1) * (yBound + 1);
    std::int64_t visited = 0;
    for (std::int32_t x = 0; x <= xBound; ++x) {
        for (std::int32_t y = 0; y <= yBound; ++y, ++visited) {
            if (count > 0) {
                grid[x][y] = value;
                --count;
                continue;
            }
            if (pos >= text.size())
                veld::RaiseError(QStringLiteral("The fog text ends before the last cell."), source);
            const QChar c = text.at(pos);
            // A bare 0 or 1 stands for one cell; a bracket opens a run, as in "[15]" for five
            // cells of value 1.
            if (c != u'[') {
                if (c != u'0' && c != u'1')
                    veld::RaiseError(QStringLiteral("The fog text holds <") + c +
                                         QStringLiteral("> where a cell starts."),
                                     source);
                grid[x][y] = c == u'1';
                ++pos;
                continue;
            }
            const qsizetype close = text.indexOf(u']', pos);
            // Text that ends right after the bracket gives a null character here, which then fails
            // the digit test.
            const QChar digit = pos + 1 < text.size() ? text.at(pos + 1) : QChar();
            if (close < 0 || (digit != u'0' && digit != u'1'))
                veld::RaiseError(QStringLiteral("The fog text holds a broken run."), source);
            const std::int32_t length = ReadLong(text.mid(pos + 2, close - pos - 2), source);
            // visited does not yet count the current cell, so the difference is the room left with
            // this cell included: of 12 cells with 4 visited, a run of 8 fits and one of 9 raises
            // the error.
            if (length < 1 || length > cells - visited)
                veld::RaiseError(QStringLiteral("A run of the fog text does not fit the grid."),
                                 source);
            value = digit == u'1';
            grid[x][y] = value;
            // One less, because the current cell has just been filled: "[15]" leaves 4 for the
            // next turns of the loop.
            count = length - 1;
            pos = close + 1;
        }
    }
    return text.mid(pos);
}

} // namespace

// ---- tokens -------------------------------------------------------------------

std::unique_ptr<clsCM_Map> clsCM_Map::Copy() const {
    // The copy goes through the text record, so it holds only what the record carries, and the
    // picture name comes out as a bare file name. The new map owns its own tokens. If the reading
    // fails, the caller gets a map still in its newly built state.
    auto copy = std::make_unique<clsCM_Map>();
    veld::Trap(QStringLiteral("clsCM_Map.Copy"), [&] { copy->DeSerialize(Serialize()); });
    return copy;
}

void clsCM_Map::Remove(const QString& sGUID) {
    veld::Trap(QStringLiteral("clsCM_Map.Remove"), [&] {
        // Removing a GUID that the map does not hold is an error, not a silent success.
        if (!m_col.Remove(sGUID))
            throw veld::VeldError(veld::kErrInvalidCall,
                                  QStringLiteral("Invalid procedure call or argument"),
                                  kSource + QStringLiteral(".Remove"));
    });
}

void clsCM_Map::RemoveAll() {
    veld::Trap(QStringLiteral("clsCM_Map.RemoveAll"), [&] { m_col.Clear(); });
}

// Compares the GUID stored in the token, not its key in the collection. The search does not stop
// at a match, so the last one would win; no match gives nullptr. The collection keeps ownership of
// the token.
clsCM_Item* clsCM_Map::Find(const QString& sGUID) const {
    clsCM_Item* found = nullptr;
    for (const auto& [key, item] : m_col)
        if (item->GUID() == sGUID)
            found = item.get();
    return found;
}

clsCM_Item& clsCM_Map::AddToken(const QString& sGUID) {
    auto item = std::make_unique<clsCM_Item>();
    // Taken before the move, after which item is null. The token's own GUID is still empty at this
    // point, so Find cannot see it until the GUID is set, as Update does.
    clsCM_Item& added = *item;
    m_col.Add(std::move(item), sGUID);
    return added;
}

// Moves the token of that GUID or adds it when there is none. Width comes before Height here, the
// reverse of the record. The status is not touched: a known token keeps its own and a new one
// starts as Normal.
void clsCM_Map::Update(const QString& sGUID, std::int32_t nX, std::int32_t nY, std::int32_t nWidth,
                       std::int32_t nHeight) {
    veld::Trap(QStringLiteral("clsCM_Map.Update"), [&] {
        clsCM_Item* item = Find(sGUID);
        if (!item)
            item = &AddToken(sGUID);
        item->SetGUID(sGUID);
        item->SetX(nX);
        item->SetY(nY);
        item->SetWidth(nWidth);
        item->SetHeight(nHeight);
    });
}

clsCM_Item* clsCM_Map::GetMapItemAt(std::int32_t nWorldX, std::int32_t nWorldY) const {
    return GetMapItemAt(nWorldX, nWorldY, [](const clsCM_Item&) { return true; });
}

// Gives the first token in collection order that lies under the point and that accept approves;
// accept is asked only about tokens under the point.
clsCM_Item* clsCM_Map::GetMapItemAt(std::int32_t nWorldX, std::int32_t nWorldY,
                                    const std::function<bool(const clsCM_Item&)>& accept) const {
    for (const auto& [key, item] : m_col) {
        // Added in 64 bits, since a place and size read from a record could overflow 32. The edges
        // do not count as hits: X 10 and Width 50 cover 11 to 59.
        const std::int64_t right = static_cast<std::int64_t>(item->X()) + item->Width();
        const std::int64_t bottom = static_cast<std::int64_t>(item->Y()) + item->Height();
        if (item->X() < nWorldX && nWorldX < right && item->Y() < nWorldY && nWorldY < bottom &&
            accept(*item))
            return item.get();
    }
    return nullptr;
}

// ---- the fog grid ---------------------------------------------------------------

bool clsCM_Map::FOW(std::int32_t nX, std::int32_t nY) const {
    const QString source = kSource + QStringLiteral(".FOW");
    // Too large an index gets a message naming the limit, while a negative one gets the plain
    // subscript error below. Both are tested before the grid is touched.
    if (nX > GridColumns() - 1)
        throw veld::VeldError(-1,
                              QStringLiteral("nX was <%1> when <%2> was the max value.")
                                  .arg(nX)
                                  .arg(GridColumns() - 1),
                              source);
    if (nY > GridRows() - 1)
        throw veld::VeldError(
            -1,
            QStringLiteral("nY was <%1> when <%2> was the max value.").arg(nY).arg(GridRows() - 1),
            source);
    if (nX < 0 || nY < 0)
        throw veld::VeldError(9, QStringLiteral("Subscript out of range"), source);
    return m_bFOW[nX][nY];
}

void clsCM_Map::SetFOW(std::int32_t nX, std::int32_t nY, bool bValue) {
    if (nX < 0 || nY < 0 || nX >= GridColumns() || nY >= GridRows())
        throw veld::VeldError(9, QStringLiteral("Subscript out of range"),
                              kSource + QStringLiteral(".FOW"));
    m_bFOW[nX][nY] = bValue;
}

void clsCM_Map::SetMapSize(std::int32_t nWidth, std::int32_t nHeight) {
    // The result is the last index, not a count, and a half rounds to the even number: 2.5 blocks
    // give bound 2 and so three columns, 3.5 blocks give bound 4 and so five.
    const auto xBound = static_cast<std::int32_t>(vb::BankersRound(nWidth / double(kFOWBlockSize)));
    const auto yBound =
        static_cast<std::int32_t>(vb::BankersRound(nHeight / double(kFOWBlockSize)));
    if (xBound < 0 || yBound < 0)
        throw veld::VeldError(
            veld::kErrInvalidCall,
            QStringLiteral("A map cannot be sized to %1 by %2 pixels.").arg(nWidth).arg(nHeight),
            kSource + QStringLiteral(".SetMapSize"));
    if (m_nWidth == 0 && m_nHeight == 0) {
        m_bFOW = MakeGrid(xBound, yBound, true);
        m_nWidth = xBound;
        m_nHeight = yBound;
    } else {
        m_bFOW = MakeGrid(xBound, yBound, false);
    }
}

// Resizes the fog but keeps the cells that old and new grid share; added cells start as true and
// cells beyond the new bounds are lost. Going from bounds 3 and 2 to 5 and 4 keeps 12 cells and
// adds 18.
void clsCM_Map::FitGridToPicture(std::int32_t nWidth, std::int32_t nHeight) {
    const auto bound = [](std::int32_t pixels) {
        const auto b = static_cast<std::int32_t>(vb::BankersRound(pixels / double(kFOWBlockSize)));
        // The same upper limit that DeSerialize accepts, so a grid fitted here is not refused for
        // its size when its record is read.
        return std::clamp(b, 0, kMaxFogBound);
    };
    const std::int32_t xBound = bound(nWidth), yBound = bound(nHeight);
    Grid grid = MakeGrid(xBound, yBound, true);
    for (std::int32_t x = 0; x <= xBound && x < GridColumns(); ++x)
        for (std::int32_t y = 0; y <= yBound && y < GridRows(); ++y)
            grid[x][y] = m_bFOW[x][y];
    m_bFOW = std::move(grid);
    m_nWidth = xBound;
    m_nHeight = yBound;
}

QString clsCM_Map::SerializeFOW() const {
    QString out;
    veld::Trap(QStringLiteral("clsCM_Map.SerializeFOW"), [&] {
        // A map with a zero bound has no fog text. DeSerialize relies on this and accepts an empty
        // fog field only in that case.
        if (m_nWidth <= 0 || m_nHeight <= 0)
            return;
        // This starting value is never written, because length is still 0 when the first cell is
        // met.
        bool value = false;
        std::int64_t length = 0;
        const auto digit = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
        for (std::int32_t x = 0; x <= m_nWidth; ++x) {
            for (std::int32_t y = 0; y <= m_nHeight; ++y) {
                const bool cell = FOW(x, y);
                // Cells are taken in ReadFog's order, column by column, and a run may cross
                // columns. Six cells 1, 1, 1, 1, 0, 1 become "[14]0[11]".
                if (length > 0 && cell == value) {
                    ++length;
                    continue;
                }
                if (length == 1)
                    out += digit(value);
                else if (length > 1)
                    out += u'[' + digit(value) + QString::number(length) + u']';
                value = cell;
                length = 1;
            }
        }
        // The last run is still open when the loops end. It gets brackets even at length 1, which
        // ReadFog accepts.
        out += u'[' + digit(value) + QString::number(length) + u']';
    });
    return out;
}

QString clsCM_Map::DeSerializeFOW(const QString& sFOW) {
    // Empty text leaves the grid as it is and raises nothing. Other errors in this method reach
    // the caller, as there is no trap here.
    if (sFOW.isEmpty())
        return {};
    // Once a size is stored, SetMapSize replaces the grid without changing the bounds, so the two
    // can differ. ReadFog runs to the bounds and would index past a smaller grid.
    if (GridColumns() < m_nWidth + 1 || GridRows() < m_nHeight + 1)
        veld::RaiseError(QStringLiteral("The fog grid is smaller than the map's bounds."),
                         kSource + QStringLiteral(".DeSerializeFOW"));
    // Read into a copy, so that an error halfway through the text leaves the present fog whole.
    Grid grid = m_bFOW;
    const QString rest = ReadFog(sFOW, grid, m_nWidth, m_nHeight);
    m_bFOW = std::move(grid);
    return rest;
}

// ---- the map record -----------------------------------------------------------

QString clsCM_Map::Serialize() const {
    QString out;
    veld::Trap(QStringLiteral("clsCM_Map.Serialize"), [&] {
        // The tokens form one field of the map record, with an end marker after each. This field
        // is not defused like the names, since its markers are meant to be there; each token has
        // already defused its own GUID.
        QString tokens;
        for (const auto& [key, item] : m_col)
            tokens += item->Serialize() + kMapTokenEnd;
        const auto text = [](const QString& value) {
            return DefuseMarkers(value, {kMapFieldEnd, kMapTokenEnd});
        };
        for (const QString& field :
             {text(m_sMapName), text(m_sMapBitMapName), QString::number(m_nHeight),
              QString::number(m_nWidth), SerializeFOW(), tokens})
            out += field + kMapFieldEnd;
    });
    return out;
}

QString clsCM_Map::DeSerialize(const QString& sShape) {
    QString rest;
    // Cleared first and set again only as the last step. The returned text cannot show success,
    // because a failed reading and a record with nothing after it both give "".
    m_bLastReadAccepted = false;
    veld::Trap(QStringLiteral("clsCM_Map.DeSerialize"), [&] {
        const QString source = kSource + QStringLiteral(".DeSerialize");
        QString text = sShape;
        const QString name = CutField(text, kMapFieldEnd, source);
        const QString picture = veld::BareFileName(CutField(text, kMapFieldEnd, source));
        const std::int32_t height = ReadLong(CutField(text, kMapFieldEnd, source), source);
        const std::int32_t width = ReadLong(CutField(text, kMapFieldEnd, source), source);
        const QString fog = CutField(text, kMapFieldEnd, source);
        QString tokenList = CutField(text, kMapFieldEnd, source);

        // Every copy takes the sender's grid, so a cell means the same block
        // everywhere; its size is bounded before anything is allocated from it.
        if (width < 0 || width > kMaxFogBound || height < 0 || height > kMaxFogBound)
            veld::RaiseError(QStringLiteral("The map's grid of %1 by %2 blocks is too large.")
                                 .arg(width + 1)
                                 .arg(height + 1),
                             source);
        // Without fog text the cells start as true, and the check below lets that stand only if a
        // bound is 0. With fog text the starting value does not matter, because ReadFog fills
        // every cell or raises an error.
        Grid grid = MakeGrid(width, height, fog.isEmpty());
        if (!fog.isEmpty())
            ReadFog(fog, grid, width, height);
        else if (width > 0 && height > 0)
            veld::RaiseError(QStringLiteral("The map has no fog text."), source);

        std::vector<clsCM_Item> tokens;
        while (!tokenList.isEmpty()) {
            const QString piece = CutField(tokenList, kMapTokenEnd, source);
            clsCM_Item token;
            // ReadRecord and not the token's DeSerialize, whose trap would swallow the error and
            // let a broken token into the list as a blank one.
            token.ReadRecord(piece);
            tokens.push_back(token);
        }

        // Reading and checking are finished here; only now does the map begin to change.
        m_sMapName = name;
        m_sMapBitMapName = picture;
        m_bFOW = std::move(grid);
        m_nWidth = width;
        m_nHeight = height;
        m_col.Clear();
        for (const clsCM_Item& token : tokens) {
            // If two records share a GUID, the second finds the first one's token and overwrites
            // its place and size, and then its status, so one token remains with the later values.
            Update(token.GUID(), token.X(), token.Y(), token.Width(), token.Height());
            // Update does not carry a status, so it is set on the stored token afterwards.
            if (clsCM_Item* added = Find(token.GUID()))
                added->SetStatus(token.Status());
        }
        rest = text;
        m_bLastReadAccepted = true;
    });
    return rest;
}
