#include "reports/SkippedFeatures.h"

namespace
{

// A crafted template may name thousands of different things: the line stays short.
constexpr size_t MaxFeatures = 10;
constexpr qsizetype MaxDetails = 4;
const QString OtherFeatures = QStringLiteral("другие объекты");
const QString MoreDetails = QStringLiteral("…");

// "1 объект", "4 объекта", "11 объектов".
QString objectCount(int n)
{
    const int tens = n % 100, units = n % 10;
    const char *word = tens >= 11 && tens <= 14   ? "объектов"
                       : units == 1               ? "объект"
                       : units >= 2 && units <= 4 ? "объекта"
                                                  : "объектов";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

} // namespace

SkippedFeatures::Feature &SkippedFeatures::feature(const QString &name)
{
    for (Feature &f : m_features)
        if (f.name == name)
            return f;
    if (m_features.size() >= MaxFeatures && name != OtherFeatures)
        return feature(OtherFeatures);
    m_features.push_back({name, {}, 0});
    return m_features.back();
}

void SkippedFeatures::addObject(const QString &name, const QStringList &details)
{
    Feature &f = feature(name);
    ++f.objects;
    for (const QString &detail : details) {
        if (f.details.contains(detail))
            continue;
        if (f.details.size() < MaxDetails)
            f.details << detail;
        else if (f.details.size() == MaxDetails)
            f.details << MoreDetails;
    }
}

void SkippedFeatures::addMention(const QString &name)
{
    feature(name);
}

int SkippedFeatures::objects(const QString &name) const
{
    for (const Feature &f : m_features)
        if (f.name == name)
            return f.objects;
    return 0;
}

QString SkippedFeatures::text() const
{
    if (m_features.empty())
        return {};
    QStringList parts;
    for (const Feature &f : m_features) {
        QString part = f.name;
        if (!f.details.isEmpty())
            part += QStringLiteral(" (%1, %2)").arg(f.details.join(QStringLiteral(", ")), objectCount(f.objects));
        else if (f.objects > 0)
            part += QStringLiteral(" (%1)").arg(f.objects);
        parts << part;
    }
    return QStringLiteral("пропущено: ") + parts.join(QStringLiteral("; "));
}
