#pragma once
// One combat map: its name, the file name of its background picture, the fog
// grid in 30-pixel blocks (true = clear) and its tokens keyed by GUID, in the
// order they were added. The model knows nothing of windows or pictures; the
// combat map window draws it and exchanges its text records with other copies.

#include "combatmap/clscm_item.h"
#include "platform/keyedcollection.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace veld::cm {
inline constexpr std::int32_t kFOWBlockSize = 30;
// Every window sizes its map for an 831 x 665 pixel world whatever the screen,
// so the fog grid (29 x 23 blocks, bounds 28 and 22) agrees between copies.
inline constexpr std::int32_t kPinnedWorldWidth = 831;
inline constexpr std::int32_t kPinnedWorldHeight = 665;
inline constexpr std::int32_t kPinnedWidth = 28;
inline constexpr std::int32_t kPinnedHeight = 22;
// The largest grid a record or file may carry (a 4096-pixel square world);
// nothing larger is ever allocated from a peer's or a file's numbers.
inline constexpr std::int32_t kMaxFogBound = 137;
// "[CM ¶]" ends each field of a map record, "[CI ¼]" each token of its list.
inline const QString kMapFieldEnd = QStringLiteral("[CM \u00B6]");
inline const QString kMapTokenEnd = QStringLiteral("[CI \u00BC]");
inline const QString kCMFHeader = QStringLiteral("Veldmoran Combat Map System v1.0");
} // namespace veld::cm

class clsCM_Map {
public:
    using Tokens = veld::KeyedCollection<std::unique_ptr<clsCM_Item>>;

    // A new map read from this map's record: name, background, grid and tokens.
    std::unique_ptr<clsCM_Map> Copy() const;

    const Tokens& Col() const { return m_col; }
    // Removes the token of that key; an unknown key is reported and changes nothing.
    void Remove(const QString& sGUID);
    void RemoveAll();
    // The token whose GUID is exactly that text (the last such), or nullptr.
    clsCM_Item* Find(const QString& sGUID) const;
    // Moves and resizes the token of that GUID, or appends a new Normal one.
    void Update(const QString& sGUID, std::int32_t nX, std::int32_t nY, std::int32_t nWidth,
                std::int32_t nHeight);

    // The combat map file (bare name) in the program folder. Save answers
    // whether the file was written whole; Load whether it was taken.
    bool Save(const QString& sFileName) const;
    bool Load(const QString& sFileName);

    QString SerializeFOW() const;
    // Sets the cells from the front of sFOW; answers the rest. A fog text that
    // does not fit the grid exactly is refused whole: an error to the caller.
    QString DeSerializeFOW(const QString& sFOW);

    QString Serialize() const;
    // Replaces name, background, fog and tokens from the record at the front of
    // sShape and answers the text after it; the map takes the record's grid
    // bounds. A record that cannot be read, whose grid is beyond kMaxFogBound or
    // whose fog text does not fill its grid exactly changes nothing: the error
    // is reported and the answer is "".
    QString DeSerialize(const QString& sShape);
    // Whether the last DeSerialize took its record.
    bool LastReadAccepted() const { return m_bLastReadAccepted; }

    const QString& MapName() const { return m_sMapName; }
    void SetMapName(const QString& sVal) { m_sMapName = sVal; }
    const QString& MapBitMapName() const { return m_sMapBitMapName; }
    void SetMapBitMapName(const QString& sVal) { m_sMapBitMapName = sVal; }

    // The first token that strictly contains the world point, or nullptr.
    clsCM_Item* GetMapItemAt(std::int32_t nWorldX, std::int32_t nWorldY) const;
    // The same among the tokens that `accept` takes.
    clsCM_Item* GetMapItemAt(std::int32_t nWorldX, std::int32_t nWorldY,
                             const std::function<bool(const clsCM_Item&)>& accept) const;

    // One fog cell; an index outside the grid raises an error.
    bool FOW(std::int32_t nX, std::int32_t nY) const;
    void SetFOW(std::int32_t nX, std::int32_t nY, bool bValue);
    // Sizes the grid for a world of that many pixels (first sizing clears every
    // cell and fixes the bounds; a re-sizing fogs every cell and keeps them).
    void SetMapSize(std::int32_t nWidth, std::int32_t nHeight);
    bool HasGrid() const { return !m_bFOW.empty(); }
    // Sizes the grid to cover a background of that many pixels (bounded by
    // kMaxFogBound): the cells both grids share keep their value, new cells are
    // clear, and Width and Height become the new bounds.
    void FitGridToPicture(std::int32_t nWidth, std::int32_t nHeight);

    std::int32_t Width() const { return m_nWidth; }
    void SetWidth(std::int32_t nValue) { m_nWidth = nValue; }
    std::int32_t Height() const { return m_nHeight; }
    void SetHeight(std::int32_t nValue) { m_nHeight = nValue; }
    static constexpr std::int32_t FOWBlockSize() { return veld::cm::kFOWBlockSize; }

    // The grid's own extent, which may differ from Width/Height after a re-sizing.
    std::int32_t GridColumns() const { return static_cast<std::int32_t>(m_bFOW.size()); }
    std::int32_t GridRows() const {
        return m_bFOW.empty() ? 0 : static_cast<std::int32_t>(m_bFOW.front().size());
    }

private:
    clsCM_Item& AddToken(const QString& sGUID);

    Tokens m_col;
    QString m_sMapName;
    QString m_sMapBitMapName;
    std::vector<std::vector<bool>> m_bFOW; // [x][y]
    std::int32_t m_nHeight = 0;
    std::int32_t m_nWidth = 0;
    bool m_bLastReadAccepted = false;
};
