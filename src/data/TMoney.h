#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>

// An amount of money kept as whole kopecks, so sums and comparisons are exact.
class TMoney
{
public:
    constexpr TMoney() = default;

    // The largest amount a money column (NUMERIC(18,2)) holds: 9 999 999 999 999 999,99.
    static constexpr qint64 MaxKopecks = 999'999'999'999'999'999;

    static constexpr TMoney FromKopecks(qint64 AKopecks) { return TMoney(AKopecks); }
    // Rounds to the nearest kopeck (exact below 2^53 kopecks).
    static TMoney FromDouble(double AValue);
    // Accepts "1234.5", "1234,50", "-0.29" and blanks around; false when the text is no amount.
    static bool TryParse(const QString &AText, TMoney *AResult);

    constexpr qint64 Kopecks() const { return FKopecks; }
    double ToDouble() const { return double(FKopecks) / 100.0; }
    // The value as bound to a statement parameter: the statement runner sends it as whole
    // kopecks and scales it in SQL, so it reaches the column exactly.
    QVariant ToSqlValue() const { return QVariant::fromValue(*this); }
    // Whether a money column can hold the amount.
    constexpr bool IsStorable() const { return FKopecks >= -MaxKopecks && FKopecks <= MaxKopecks; }
    // "1234.50": two decimals, a point, no grouping.
    QString ToString() const;
    // "1 234,50": as shown to the operator.
    QString ToDisplayString() const;
    // "600", "12,5", "-0,29": a plain number, no trailing zeros, the decimal comma.
    QString ToPlainString() const;
    // "1234,50": two decimals and the decimal comma, no grouping.
    QString ToFixedString() const;

    constexpr bool IsZero() const { return FKopecks == 0; }

    constexpr TMoney operator+(TMoney AOther) const { return TMoney(FKopecks + AOther.FKopecks); }
    constexpr TMoney operator-(TMoney AOther) const { return TMoney(FKopecks - AOther.FKopecks); }
    constexpr TMoney operator-() const { return TMoney(-FKopecks); }
    TMoney &operator+=(TMoney AOther)
    {
        FKopecks += AOther.FKopecks;
        return *this;
    }
    TMoney &operator-=(TMoney AOther)
    {
        FKopecks -= AOther.FKopecks;
        return *this;
    }
    constexpr auto operator<=>(const TMoney &) const = default;

private:
    constexpr explicit TMoney(qint64 AKopecks)
        : FKopecks(AKopecks)
    {}

    qint64 FKopecks = 0;
};

Q_DECLARE_METATYPE(TMoney)
