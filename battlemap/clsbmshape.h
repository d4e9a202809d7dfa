#pragma once
// A drawing on the battle map and the map's ordered collection of them. A
// drawing is known on every copy by its GUID and stored in setup files as its
// ShapeRecord: nine fields, each followed by "[S ¶]".

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace veld::bm {
// Drawing types; 7 is the select tool and is never stored.
enum ShapeType : std::int32_t {
    kRectangle = 0,
    kSquare = 1,
    kOval = 2,
    kCircle = 3,
    kRoundRect = 4,
    kRoundSquare = 5,
    kLine = 6,
    kSelectTool = 7,
};
} // namespace veld::bm

class clsBMShape {
public:
    clsBMShape(); // a fresh GUID, every other field zero

    QString m_sGUID;
    std::int32_t m_nType = 0;
    double m_nX1 = 0; // anchor corner (line: start)
    double m_nY1 = 0;
    double m_nX2 = 0; // types 0-5: box width; line: end x
    double m_nY2 = 0; // types 0-5: box height; line: end y
    std::int32_t m_nBorderColor = 0;
    std::int32_t m_nFillColor = 0;
    std::int32_t m_nWidth = 0;

    QString Name() const { return QStringLiteral("clsBMShape"); }
    QString Serialize() const;
    // Reads the record at the front of sShape and answers the text after it. A
    // broken record is logged and reported and answers ""; the fields read
    // before the fault keep their new values.
    QString DeSerialize(const QString& sShape);
};

class clsBMShapes {
public:
    using Shape = std::shared_ptr<clsBMShape>;
    // The most drawings a map holds: more than a table draws in a night or a
    // setup file brings, few enough that a repaint of them all stays quick.
    static constexpr qsizetype kMaxShapes = 1000;

    // The drawing added under that GUID (whole, case-sensitive text) leaves.
    void Remove(const QString& sGUID);
    void RemoveAll();
    Shape Item(const QString& sGUID) const;
    // Appends. A GUID already held is logged and reported and changes
    // nothing; a drawing beyond kMaxShapes is not added. Answers whether it was.
    bool Add(const Shape& oBMShape);
    // Whether the map holds that drawing or has room for one more.
    bool HoldsOrHasRoomFor(const QString& sGUID) const {
        return m_byKey.contains(sGUID) || m_col.size() < kMaxShapes;
    }
    const QList<Shape>& Col() const { return m_col; }
    QString Name() const { return QStringLiteral("clsBMShapes"); }

private:
    QList<Shape> m_col;            // in the order drawn (the later above)
    QHash<QString, Shape> m_byKey; // each drawing under the GUID it was added with
};
