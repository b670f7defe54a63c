#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace kdd {

class Database;
struct TemplateRow;

// The two ways a form can go through the printer, as the calibration
// windows and the printer configuration file name them.
namespace FeedDirection {
inline const QString Upright = QStringLiteral("纵向");    // HVPrint 0, portrait
inline const QString Sideways = QStringLiteral("横向");   // HVPrint 1, landscape
} // namespace FeedDirection

// What a direction text means for HVPrint.
struct DirectionChoice
{
    enum class Status { Ok, Empty, Illegal };
    Status status = Status::Empty;
    int hvPrint = 0;
};
DirectionChoice directionFromText(const QString &text);

// The offset window shows a template as fed sideways when its stored
// HVPrint is neither empty nor "0" (so 2 shows sideways; storing writes 1).
bool showsSideways(const QString &storedHvPrint);

// The whole-print settings of one template the offset window edits.
struct TemplateOffsets
{
    int xMove = 0;       // 0.1 mm to the right (negative: left)
    int yMove = 0;       // 0.1 mm downwards (negative: up)
    int tWidth = 780;    // screen pixels of the entry surface
    int tHeight = 420;
    bool sideways = false;

    static constexpr int MoveMin = -3000;
    static constexpr int MoveMax = 3000;
    static constexpr int WidthMin = 300;
    static constexpr int WidthMax = 1000;
    static constexpr int HeightMin = 200;
    static constexpr int HeightMax = 750;
    // One arrow click: one millimetre.
    static constexpr int ArrowStep = 10;

    static TemplateOffsets of(const TemplateRow &row);
    // value + delta kept within MoveMin..MoveMax.
    static int stepped(int value, int delta);
};

// One entry of the offset window's template list.
struct OffsetTemplate
{
    int id = 0;
    QString typeName;
};

// The data work of print calibration: the templates the offset window
// lists, storing one template's offsets and applying a printer's offsets
// and direction to every template. Values are bound; statements throw
// DbError.
class PrintCalibration
{
public:
    explicit PrintCalibration(Database &db) : m_db(db) {}

    // The enabled templates with a non-blank TypeName, by TypeName.
    QVector<OffsetTemplate> offsetTemplates();

    // The template's row; nullopt when it has gone.
    std::optional<TemplateRow> templateRow(int id);

    // Stores XMove, YMove, THeight, TWidth and HVPrint (0 or 1) of one
    // template; returns the number of rows changed (0: no such template).
    int storeOffsets(int id, const TemplateOffsets &offsets);

    // The names (TypeName) of the templates fed the other way than hvPrint
    // (as the offset window shows them), e.g. the sideways EMS form when a
    // printer's upright direction is applied.
    QStringList templatesFedOtherwise(int hvPrint);

    // Gives every template of every kind, hidden ones too, the same
    // offsets, all or none; the direction goes to every template when
    // directionToAll, else only to those already fed that way (the others
    // keep theirs). Returns the rows changed.
    int applyToAllTemplates(int xMove, int yMove, int hvPrint, bool directionToAll = true);

private:
    Database &m_db;
};

// The maker's page of recommended offsets: host + path with the query keys
// in their order ("type=" or "Printer=", "&version=", "&productid="), the
// values percent-encoded.
QString recommendedOffsetsUrl(const QString &host, const QString &firstKey, const QString &firstValue,
                              const QString &version);
inline const QString kProductId = QStringLiteral("kddprint");

} // namespace kdd
