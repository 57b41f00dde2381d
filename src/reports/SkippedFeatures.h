#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What a template holds that the engine does not print, counted by feature so
// that one short line names each once with its count of objects:
// "пропущено: сценарий (OnBeforePrint, 4 объекта); штрихкод (1)".
class SkippedFeatures
{
public:
    // One object with the feature; `details` (event names, say) are listed once each.
    void addObject(const QString &feature, const QStringList &details = {});
    // The feature without an object of its own (the report's script text).
    void addMention(const QString &feature);

    bool isEmpty() const { return m_features.empty(); }
    // The objects counted for a feature; 0 when only mentioned or absent.
    int objects(const QString &feature) const;
    // "пропущено: …", or empty.
    QString text() const;

private:
    struct Feature {
        QString name;
        QStringList details;
        int objects = 0;
    };
    Feature &feature(const QString &name);

    std::vector<Feature> m_features; // in the order first met
};
