#include "reports/ReportEngine.h"

#include "reports/ReportExpression.h"
#include "reports/ReportFormat.h"
#include "reports/TextFit.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Stands for the page count in texts until layout is over.
const QString TotalPagesMark = QStringLiteral("\u0001TotalPages\u0001");

struct Segment {
    QString literal;
    int expression = -1;
    bool inlineFormat = false;
    TemplateFormat format;
};

struct CompiledMemo {
    std::vector<Segment> segments;
    int dataField = -1; // field slot when DataField is set
    bool usesTotalPages = false;
};

struct Group {
    const TemplateBand *header = nullptr;
    const TemplateBand *footer = nullptr;
    int condition = -1;
    QString last;
};

struct DataNode {
    const TemplateBand *band = nullptr;
    const TemplateBand *header = nullptr;
    const TemplateBand *footer = nullptr;
    std::vector<Group> groups;
    std::vector<DataNode *> details;
    int dataSet = -1;
};

struct AggregateState {
    ReportExpression *expression = nullptr;
    int index = 0;              // in expression->aggregates()
    const TemplateBand *placedIn = nullptr;
    double sum = 0, min = 0, max = 0;
    qint64 count = 0;
};

// Splits memo text into literals and "[expression]" parts with their inline formats.
std::vector<std::pair<QString, bool>> splitMemo(const QString &text)
{
    std::vector<std::pair<QString, bool>> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        int depth = 0;
        qsizetype j = i;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= text.size()) { // no closing bracket: plain text
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty())
            parts.emplace_back(literal, false);
        literal.clear();
        parts.emplace_back(text.mid(i + 1, j - i - 1), true);
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts.emplace_back(literal, false);
    return parts;
}

// "expr #n%2.2f" -> "expr" and a numeric format.
void takeInlineFormat(QString &expression, Segment &segment)
{
    QChar quote;
    qsizetype mark = -1;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('#') && i > 0 && i + 1 < expression.size()
                   && !expression[i - 1].isLetterOrNumber() && expression[i - 1] != QLatin1Char('_')
                   && QStringLiteral("nNdDbB").contains(expression[i + 1])) {
            mark = i;
        }
    }
    if (mark < 0)
        return;
    const QChar kind = expression[mark + 1].toLower();
    segment.inlineFormat = true;
    segment.format.kind = kind == QLatin1Char('n') ? TemplateFormat::Numeric
                        : kind == QLatin1Char('d') ? TemplateFormat::DateTime
                                                   : TemplateFormat::Boolean;
    segment.format.pattern = expression.mid(mark + 2);
    expression = expression.left(mark).trimmed();
}

class Preparation : public ExpressionScope {
public:
    Preparation(const ReportTemplate &tpl, const ReportBindings &bindings, PreparedReport &out)
        : m_tpl(tpl), m_bindings(bindings), m_out(out)
    {
        for (auto it = bindings.dataSets.begin(); it != bindings.dataSets.end(); ++it)
            m_dataSets.push_back({it.key(), it.value().get(), 0});
    }

    bool run(QStringList &errors)
    {
        m_out = PreparedReport();
        m_today = QDate::currentDate();
        m_now = QTime::currentTime();
        for (auto it = m_tpl.variables.begin(); it != m_tpl.variables.end(); ++it)
            m_variableNames << it.key();
        for (const TemplatePage &page : m_tpl.pages)
            compilePage(page);
        if (!m_errors.isEmpty()) {
            errors = m_errors;
            return false;
        }
        for (size_t i = 0; i < m_tpl.pages.size(); ++i)
            layOutPage(m_tpl.pages[i], m_layouts[i]);
        if (m_pageOpen)
            finishPage(true);
        fillTotalPages();
        errors = m_errors;
        return m_errors.isEmpty();
    }

    // ExpressionScope
    int bindField(const QString &dataSet, const QString &field, QString *error) override
    {
        if (dataSet == m_bindings.userDataSetName) {
            m_slots.push_back({-1, -1, field});
            return int(m_slots.size()) - 1;
        }
        const int ds = dataSetIndex(dataSet);
        if (ds < 0) {
            *error = QStringLiteral("Набор данных «%1» не найден").arg(dataSet);
            return -1;
        }
        const int column = m_dataSets[size_t(ds)].rows->fieldIndex(field);
        if (column < 0) {
            *error = QStringLiteral("Поле %1.\"%2\" не найдено").arg(dataSet, field);
            return -1;
        }
        m_slots.push_back({ds, column, field});
        return int(m_slots.size()) - 1;
    }

    bool hasVariable(const QString &name) const override
    {
        static const QStringList system{QStringLiteral("Date"),        QStringLiteral("Time"),
                                        QStringLiteral("Page#"),       QStringLiteral("Page"),
                                        QStringLiteral("TotalPages#"), QStringLiteral("TotalPages"),
                                        QStringLiteral("Line#"),       QStringLiteral("Line")};
        return system.contains(name, Qt::CaseInsensitive) || m_variableNames.contains(name, Qt::CaseInsensitive);
    }

    QVariant fieldValue(int slot) const override
    {
        const Slot &s = m_slots[size_t(slot)];
        if (s.dataSet < 0)
            return m_bindings.userValue ? m_bindings.userValue(s.name) : QString();
        const DataSetState &ds = m_dataSets[size_t(s.dataSet)];
        return ds.rows->value(ds.row, s.column);
    }

    QVariant variable(const QString &name) const override
    {
        const QString n = name.toLower();
        if (n == QLatin1String("date"))
            return m_today;
        if (n == QLatin1String("time"))
            return m_now;
        if (n == QLatin1String("page#") || n == QLatin1String("page"))
            return double(m_out.pages.size());
        if (n == QLatin1String("totalpages#") || n == QLatin1String("totalpages"))
            return TotalPagesMark;
        if (n == QLatin1String("line#") || n == QLatin1String("line"))
            return double(m_line);
        for (const auto &v : m_variables)
            if (v.first.compare(name, Qt::CaseInsensitive) == 0)
                return v.second->evaluate(*this);
        return {};
    }

    QVariant aggregateValue(int slot) const override
    {
        const AggregateState &a = m_aggregates[size_t(slot)];
        switch (a.expression->aggregates()[size_t(a.index)].function) {
        case ReportExpression::Aggregate::Sum: return a.sum;
        case ReportExpression::Aggregate::Avg: return a.count ? QVariant(a.sum / double(a.count)) : QVariant();
        case ReportExpression::Aggregate::Min: return a.count ? QVariant(a.min) : QVariant();
        case ReportExpression::Aggregate::Max: return a.count ? QVariant(a.max) : QVariant();
        case ReportExpression::Aggregate::Count: return double(a.count);
        }
        return {};
    }

private:
    struct DataSetState {
        QString name;
        const ReportRows *rows;
        int row;
    };
    struct Slot {
        int dataSet;
        int column;
        QString name;
    };
    struct PageLayout {
        const TemplateBand *title = nullptr, *summary = nullptr, *pageHeader = nullptr, *pageFooter = nullptr;
        std::vector<std::unique_ptr<DataNode>> nodes;
        std::vector<DataNode *> masters;
        QHash<QString, const TemplateBand *> byName;
    };

    int dataSetIndex(const QString &name) const
    {
        for (size_t i = 0; i < m_dataSets.size(); ++i)
            if (m_dataSets[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    int compileExpression(const QString &text, const TemplateBand *band)
    {
        auto expression = std::make_unique<ReportExpression>();
        QString error;
        if (!expression->compile(text, *this, &error)) {
            m_errors << error;
            return -1;
        }
        for (size_t i = 0; i < expression->aggregates().size(); ++i) {
            expression->aggregates()[i].slot = int(m_aggregates.size());
            m_aggregates.push_back({expression.get(), int(i), band});
        }
        m_expressions.push_back(std::move(expression));
        return int(m_expressions.size()) - 1;
    }

    void compileMemo(const TemplateBand &band, const TemplateObject &object)
    {
        CompiledMemo memo;
        if (!object.dataField.isEmpty()) {
            QString error;
            const QString dataSet = object.dataSet.isEmpty() ? band.dataSet : object.dataSet;
            memo.dataField = bindField(dataSet, object.dataField, &error);
            if (memo.dataField < 0)
                m_errors << QStringLiteral("%1: %2").arg(object.name, error);
        } else {
            for (auto &[text, isExpression] : splitMemo(object.text)) {
                Segment segment;
                if (!isExpression) {
                    segment.literal = text;
                } else {
                    QString expression = text;
                    takeInlineFormat(expression, segment);
                    segment.expression = compileExpression(expression, &band);
                    if (segment.expression >= 0 && m_expressions[size_t(segment.expression)]->usesTotalPages())
                        memo.usesTotalPages = true;
                }
                memo.segments.push_back(std::move(segment));
            }
        }
        m_memos.insert(&object, std::move(memo));
    }

    // The date format of a memo that shows one date.
    QString datePattern(const TemplateObject &object) const
    {
        const std::vector<Segment> &segments = m_memos[&object].segments;
        const TemplateFormat &format =
            segments.size() == 1 && segments.front().inlineFormat ? segments.front().format : object.format;
        return format.kind == TemplateFormat::DateTime ? format.pattern : QString();
    }

    void compilePage(const TemplatePage &page)
    {
        if (m_variables.empty())
            for (auto it = m_tpl.variables.begin(); it != m_tpl.variables.end(); ++it) {
                const int e = compileExpression(it.value(), nullptr);
                if (e >= 0)
                    m_variables.emplace_back(it.key(), m_expressions[size_t(e)].get());
            }
        PageLayout layout;
        std::vector<const TemplateBand *> flow;
        for (const TemplateBand &band : page.bands) {
            layout.byName.insert(band.name, &band);
            for (const TemplateObject &object : band.objects) {
                m_styles.insert(&object, int(m_out.styles.size()));
                m_out.styles.push_back(object.style);
                if (object.kind == TemplateObject::Memo) {
                    compileMemo(band, object);
                    m_out.styles.back().datePattern = datePattern(object);
                }
            }
            switch (band.kind) {
            case TemplateBand::ReportTitle: layout.title = &band; break;
            case TemplateBand::ReportSummary: layout.summary = &band; break;
            case TemplateBand::PageHeader: layout.pageHeader = &band; break;
            case TemplateBand::PageFooter: layout.pageFooter = &band; break;
            case TemplateBand::Child: break;
            default: flow.push_back(&band);
            }
        }
        // The order in the file means nothing; the designer's Top links the bands.
        std::stable_sort(flow.begin(), flow.end(),
                         [](const TemplateBand *a, const TemplateBand *b) { return a->top < b->top; });
        std::vector<Group> pendingGroups;
        const TemplateBand *pendingHeader = nullptr;
        DataNode *lastData = nullptr;
        DataNode *lastMaster = nullptr;
        for (const TemplateBand *band : flow) {
            switch (band->kind) {
            case TemplateBand::Header: pendingHeader = band; break;
            case TemplateBand::GroupHeader: {
                Group group;
                group.header = band;
                QString condition = band->condition.trimmed();
                if (condition.startsWith(QLatin1Char('[')) && condition.endsWith(QLatin1Char(']')))
                    condition = condition.mid(1, condition.size() - 2);
                group.condition = compileExpression(condition, band);
                pendingGroups.push_back(group);
                break;
            }
            case TemplateBand::MasterData:
            case TemplateBand::DetailData: {
                auto node = std::make_unique<DataNode>();
                node->band = band;
                node->header = pendingHeader;
                node->groups = std::move(pendingGroups);
                pendingGroups.clear();
                pendingHeader = nullptr;
                if (!band->dataSet.isEmpty()) {
                    node->dataSet = dataSetIndex(band->dataSet);
                    if (node->dataSet < 0)
                        m_errors << QStringLiteral("%1: набор данных «%2» не найден").arg(band->name, band->dataSet);
                }
                lastData = node.get();
                if (band->kind == TemplateBand::DetailData && lastMaster) {
                    lastMaster->details.push_back(node.get());
                } else {
                    layout.masters.push_back(node.get());
                    lastMaster = node.get();
                }
                layout.nodes.push_back(std::move(node));
                break;
            }
            case TemplateBand::GroupFooter: {
                bool placed = false;
                if (lastData)
                    for (auto it = lastData->groups.rbegin(); it != lastData->groups.rend() && !placed; ++it)
                        if (!it->footer) {
                            it->footer = band;
                            placed = true;
                        }
                if (!placed)
                    m_errors << QStringLiteral("%1: нет заголовка группы выше").arg(band->name);
                break;
            }
            case TemplateBand::Footer:
                if (lastData && !lastData->footer)
                    lastData->footer = band;
                break;
            default: break;
            }
        }
        m_layouts.push_back(std::move(layout));
    }

    // Layout.

    double pageBottom() const
    {
        const TemplatePage &p = *m_page;
        double bottom = (p.paperMm.height() - p.marginsMm.bottom()) * ReportPixelsPerMm;
        if (m_layout->pageFooter)
            bottom -= m_layout->pageFooter->height;
        return bottom;
    }
    double pageTop() const { return m_page->marginsMm.top() * ReportPixelsPerMm; }

    void startPage()
    {
        ReportPage page;
        page.paperMm = m_page->paperMm;
        page.marginsMm = m_page->marginsMm;
        m_out.pages.push_back(std::move(page));
        m_pageOpen = true;
        m_y = pageTop();
        const bool first = m_out.pages.size() == 1;
        if (first && m_layout->title)
            placeBand(m_layout->title);
        if (m_layout->pageHeader && (!first || m_layout->pageHeader->printOnFirstPage))
            placeBand(m_layout->pageHeader);
        for (const TemplateBand *band : m_reprint)
            placeBand(band);
        m_flowStart = m_y;
    }

    void finishPage(bool last)
    {
        const TemplateBand *footer = m_layout->pageFooter;
        if (footer && (!last || footer->printOnLastPage) && (m_out.pages.size() > 1 || footer->printOnFirstPage)) {
            m_y = pageBottom();
            placeBand(footer);
        }
        m_pageOpen = false;
        // Aggregates of the page footer count one page each.
        for (AggregateState &a : m_aggregates)
            if (footer && a.placedIn == footer)
                resetAggregate(a);
    }

    void newPage()
    {
        finishPage(false);
        startPage();
    }

    // Prints a band where the flow stands, breaking the page when it does not fit.
    void printBand(const TemplateBand *band)
    {
        if (!band)
            return;
        if (m_y + band->height > pageBottom() + 0.01 && m_y > m_flowStart)
            newPage();
        placeBand(band);
        if (!band->child.isEmpty())
            printBand(m_layout->byName.value(band->child));
    }

    // Marks an item whose whole text is one numeric or date value.
    static void noteValue(const QVariant &value, const TemplateFormat &format, ReportItem &item)
    {
        if (format.kind == TemplateFormat::DateTime && !format.pattern.isEmpty()) {
            const QDateTime when = ReportFormat::toDateTime(value);
            if (when.isValid()) {
                item.value = ReportItem::Date;
                item.number =
                    double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
            }
            return;
        }
        const int type = value.typeId();
        const bool numeric = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
                          || type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float;
        bool ok = numeric;
        const double number = numeric || format.kind == TemplateFormat::Numeric ? ReportFormat::toNumber(value, &ok) : 0;
        if (ok && std::isfinite(number)) {
            item.value = ReportItem::Number;
            item.number = number;
        }
    }

    QString memoText(const TemplateObject &object, ReportItem &item)
    {
        const CompiledMemo &memo = m_memos[&object];
        if (memo.dataField >= 0) {
            const QVariant value = fieldValue(memo.dataField);
            noteValue(value, object.format, item);
            return ReportFormat::format(value, object.format);
        }
        QString text;
        for (const Segment &s : memo.segments) {
            if (s.expression < 0) {
                text += s.literal;
                continue;
            }
            const QVariant value = m_expressions[size_t(s.expression)]->evaluate(*this);
            const TemplateFormat &format = s.inlineFormat ? s.format : object.format;
            if (memo.segments.size() == 1)
                noteValue(value, format, item);
            text += ReportFormat::format(value, format);
        }
        return text;
    }

    void placeBand(const TemplateBand *band)
    {
        const double left = m_page->marginsMm.left() * ReportPixelsPerMm;
        ReportPage &page = m_out.pages.back();
        for (const TemplateObject &object : band->objects) {
            ReportItem item;
            item.style = m_styles.value(&object);
            item.rect = object.rect.translated(left, m_y);
            item.region = band->kind == TemplateBand::PageHeader   ? ReportItem::PageHeader
                        : band->kind == TemplateBand::PageFooter ? ReportItem::PageFooter
                                                                 : ReportItem::Body;
            switch (object.kind) {
            case TemplateObject::Memo: {
                item.kind = ReportItem::Text;
                item.text = memoText(object, item);
                const ReportItemStyle &style = object.style;
                if (item.text.isEmpty() && !style.fill.isValid() && style.frame.sides == 0)
                    continue;
                item.textScale = m_fit.scale(item);
                if (m_memos[&object].usesTotalPages)
                    m_totalPageItems.emplace_back(m_out.pages.size() - 1, page.items.size());
                break;
            }
            case TemplateObject::Line: item.kind = ReportItem::Line; break;
            case TemplateObject::Shape:
                item.kind = object.shape == TemplateObject::Ellipse        ? ReportItem::Ellipse
                          : object.shape == TemplateObject::RoundRectangle ? ReportItem::RoundRectangle
                                                                           : ReportItem::Rectangle;
                break;
            }
            page.items.push_back(std::move(item));
        }
        m_y += band->height;
    }

    void resetAggregate(AggregateState &a)
    {
        if (a.expression->aggregates()[size_t(a.index)].flags & 2)
            return; // a running total
        a.sum = a.min = a.max = 0;
        a.count = 0;
    }
    void resetAggregatesIn(const TemplateBand *band)
    {
        if (!band)
            return;
        for (AggregateState &a : m_aggregates)
            if (a.placedIn == band)
                resetAggregate(a);
    }
    void accumulate(const TemplateBand *band)
    {
        for (AggregateState &a : m_aggregates) {
            const ReportExpression::Aggregate &def = a.expression->aggregates()[size_t(a.index)];
            if (def.band.compare(band->name, Qt::CaseInsensitive) != 0)
                continue;
            if (def.function == ReportExpression::Aggregate::Count) {
                ++a.count;
                continue;
            }
            const QVariant value = a.expression->evaluateNode(def.argument, *this);
            if (!value.isValid() || value.isNull())
                continue;
            const double v = ReportFormat::toNumber(value);
            a.min = a.count ? std::min(a.min, v) : v;
            a.max = a.count ? std::max(a.max, v) : v;
            a.sum += v;
            ++a.count;
        }
    }

    void setRow(DataNode &node, int row)
    {
        if (node.dataSet >= 0)
            m_dataSets[size_t(node.dataSet)].row = row;
    }
    int rowsOf(const DataNode &node) const
    {
        if (node.dataSet >= 0)
            return m_dataSets[size_t(node.dataSet)].rows->rowCount();
        return node.band->dataSet.isEmpty() ? node.band->rowCount : 0;
    }
    QString conditionValue(const Group &group) const
    {
        return group.condition < 0 ? QString()
                                   : ReportFormat::plainText(m_expressions[size_t(group.condition)]->evaluate(*this));
    }

    // Height a group starting at `row` needs, for KeepTogether.
    double groupHeight(DataNode &node, size_t level, int row, int rows)
    {
        const std::vector<QString> start = [&] {
            std::vector<QString> v;
            for (size_t g = 0; g <= level; ++g)
                v.push_back(node.groups[g].last);
            return v;
        }();
        int count = 0;
        for (int r = row; r < rows; ++r) {
            setRow(node, r);
            bool same = true;
            for (size_t g = 0; g <= level && same; ++g)
                same = conditionValue(node.groups[g]) == start[g];
            if (!same)
                break;
            ++count;
        }
        setRow(node, row);
        double height = count * node.band->height;
        for (size_t g = level; g < node.groups.size(); ++g)
            height += (node.groups[g].header ? node.groups[g].header->height : 0)
                    + (node.groups[g].footer ? node.groups[g].footer->height : 0);
        return height;
    }

    void printGroupFooters(DataNode &node, size_t from)
    {
        for (size_t g = node.groups.size(); g-- > from;) {
            printBand(node.groups[g].footer);
            if (node.groups[g].header && node.groups[g].header->reprintOnNewPage)
                std::erase(m_reprint, node.groups[g].header);
        }
    }

    void printData(DataNode &node)
    {
        const int rows = rowsOf(node);
        if (rows <= 0)
            return;
        resetAggregatesIn(node.header);
        resetAggregatesIn(node.footer);
        printBand(node.header);
        if (node.header && node.header->reprintOnNewPage)
            m_reprint.push_back(node.header);
        int line = 0;
        for (int row = 0; row < rows; ++row) {
            setRow(node, row);
            size_t changed = node.groups.size();
            for (size_t g = 0; g < node.groups.size(); ++g)
                if (row == 0 || conditionValue(node.groups[g]) != node.groups[g].last) {
                    changed = g;
                    break;
                }
            if (row > 0 && changed < node.groups.size()) {
                // A group footer prints while the group's last row is current.
                setRow(node, row - 1);
                printGroupFooters(node, changed);
                setRow(node, row);
            }
            for (size_t g = changed; g < node.groups.size(); ++g) {
                Group &group = node.groups[g];
                group.last = conditionValue(group);
                line = 0;
                if (group.header && group.header->startNewPage && row > 0)
                    newPage();
                else if (group.header && group.header->keepTogether) {
                    const double need = groupHeight(node, g, row, rows);
                    if (m_y + need > pageBottom() && m_y > m_flowStart && need <= pageBottom() - m_flowStart)
                        newPage();
                }
                resetAggregatesIn(group.header);
                resetAggregatesIn(group.footer);
                printBand(group.header);
                if (group.header && group.header->reprintOnNewPage)
                    m_reprint.push_back(group.header);
            }
            if (node.band->startNewPage && row > 0)
                newPage();
            accumulate(node.band);
            m_line = ++line;
            printBand(node.band);
            for (DataNode *detail : node.details)
                printData(*detail);
            m_line = line;
        }
        setRow(node, rows - 1);
        printGroupFooters(node, 0);
        printBand(node.footer);
        if (node.header && node.header->reprintOnNewPage)
            std::erase(m_reprint, node.header);
    }

    void layOutPage(const TemplatePage &page, PageLayout &layout)
    {
        if (m_pageOpen)
            finishPage(false);
        m_page = &page;
        m_layout = &layout;
        m_reprint.clear();
        startPage();
        for (DataNode *master : layout.masters)
            printData(*master);
        printBand(layout.summary);
    }

    void fillTotalPages()
    {
        const QString total = QString::number(m_out.pages.size());
        for (const auto &[page, item] : m_totalPageItems) {
            ReportItem &placed = m_out.pages[page].items[item];
            placed.text.replace(TotalPagesMark, total);
            placed.textScale = m_fit.scale(placed);
        }
    }

    const ReportTemplate &m_tpl;
    const ReportBindings &m_bindings;
    PreparedReport &m_out;
    QStringList m_errors;
    QDate m_today;
    QTime m_now;

    std::vector<DataSetState> m_dataSets;
    std::vector<Slot> m_slots;
    std::vector<std::unique_ptr<ReportExpression>> m_expressions;
    std::vector<AggregateState> m_aggregates;
    QStringList m_variableNames;
    std::vector<std::pair<QString, ReportExpression *>> m_variables;
    QHash<const TemplateObject *, CompiledMemo> m_memos;
    QHash<const TemplateObject *, int> m_styles;
    std::vector<PageLayout> m_layouts;

    const TemplatePage *m_page = nullptr;
    PageLayout *m_layout = nullptr;
    bool m_pageOpen = false;
    double m_y = 0;
    double m_flowStart = 0;
    int m_line = 0;
    std::vector<const TemplateBand *> m_reprint;
    std::vector<std::pair<size_t, size_t>> m_totalPageItems;
    TextFit m_fit{m_out.styles};
};

} // namespace

bool ReportEngine::prepare(const ReportTemplate &tpl, const ReportBindings &bindings, PreparedReport &out,
                           QString *errorText)
{
    Preparation preparation(tpl, bindings, out);
    QStringList errors;
    const bool ok = preparation.run(errors);
    for (const QString &skipped : tpl.skipped)
        errors << QStringLiteral("Пропущено (не поддерживается): %1").arg(skipped);
    if (errorText)
        *errorText = errors.join(QLatin1Char('\n'));
    return ok;
}
