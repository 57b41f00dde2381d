/*
 * Turns a report template and its bound row snapshots into prepared pages. A Preparation first
 * compiles the template: variables are checked for circles and depth, each memo's text and
 * highlights are compiled, and each page's bands become a tree of data nodes with their headers,
 * groups and footers. Any compile error skips layout. Layout then walks each visible page's master
 * nodes row by row: it measures bands, breaks pages where a band does not fit, accumulates
 * aggregates, and finally writes the page count into texts that waited for it. Limits throw Stop,
 * whose message joins the errors.
 */
#include "reports/ReportEngine.h"

#include "reports/MemoText.h"
#include "reports/PreparationErrors.h"
#include "reports/ReferenceGraph.h"
#include "reports/ReportExpression.h"
#include "reports/ReportFormat.h"
#include "reports/TextFit.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// Stands for the page count in texts until layout is over.
const QString TotalPagesMark = QStringLiteral("\u0001TotalPages\u0001");

// What a template can make the engine do is bounded (the page limit is a
// setting, see ReportLimits, as are the data rows looked at): a band's own
// row count, how deep an expression is evaluated through the variables it
// reads, the objects and text of a page (far beyond what a sheet of paper
// shows) and of the whole report (about a gigabyte of pages).
constexpr int MaxRowCount = 1000;
constexpr int MaxEvaluationDepth = 256;
constexpr size_t MaxItemsPerPage = 50000;
constexpr qint64 MaxTextPerPage = 1000000;
constexpr size_t MaxItems = 8000000;
constexpr qint64 MaxText = 64000000;
// Notes are warnings that do not fail the preparation; at most this many distinct ones are kept.
constexpr int MaxNotes = 5;
constexpr qint64 ProgressInterval = 250; // milliseconds
// A circle longer than this is shown by its first names followed by an ellipsis.
constexpr int MaxNamesInCycle = 10;

// The variables the engine itself provides, before the template's own.
enum SystemVariable { VarDate, VarTime, VarPage, VarTotalPages, VarLine, VarValue, SystemVariables };

// One piece of a memo's text is either a literal or the index of a compiled expression. The
// expression is formatted with its own inline format when it has one, otherwise with the object's
// format.
struct Segment {
    QString literal;
    int expression = -1;
    bool inlineFormat = false;
    TemplateFormat format;
};

// A memo compiled once per template object: either a bound data field or a list of segments. It
// also records whether its text waits for the page count, its base style, and, per highlight, a
// condition index and a style index.
struct CompiledMemo {
    std::vector<Segment> segments;
    int dataField = -1; // field slot when DataField is set
    bool usesTotalPages = false;
    int style = 0;
    // Per highlight of the template object: its condition and the style it gives.
    std::vector<int> highlightConditions;
    std::vector<int> highlightStyles;
};

// One group level of a data band. The text of its condition for the last printed row is kept, and
// a different text on a later row starts a new group.
struct Group {
    const TemplateBand *header = nullptr;
    const TemplateBand *footer = nullptr;
    int condition = -1;
    QString last;
};

// A data band with the bands that print around it. The detail nodes of the next level are printed
// in full under each of its printed rows.
struct DataNode {
    const TemplateBand *band = nullptr;
    const TemplateBand *header = nullptr;
    const TemplateBand *footer = nullptr;
    std::vector<Group> groups;
    std::vector<DataNode *> details;
    int dataSet = -1;
    int rowCount = 0; // rows of a band without a data set
    int filter = -1;
    bool master = false; // a band of the first level, whose rows measure progress
};

// One aggregate call inside an expression. It keeps a sum, minimum, maximum and count over the
// rows of the band it counts, reset by the band it is placed in (null for a variable).
struct AggregateState {
    ReportExpression *expression = nullptr;
    int index = 0; // in expression->aggregates()
    const TemplateBand *placedIn = nullptr;
    double sum = 0, min = 0, max = 0;
    qint64 count = 0;
};

// A template variable: its expression, and its value while nothing it can
// read has changed, so that each is evaluated once however often it is read.
struct VariableState {
    ReportExpression *expression = nullptr;
    int depth = 0; // evaluation levels through the variables it reads
    // These fields are mutable because variable() is const yet caches its result here.
    mutable quint64 generation = 0;
    mutable QVariant value;
    mutable bool evaluating = false;
};

// A band evaluated for printing: its items relative to the band's top-left
// corner, and the height it takes.
struct MeasuredBand {
    std::vector<ReportItem> items;
    std::vector<bool> totalPages; // per item: its text waits for the page count
    double height = 0;
};

// Ends a preparation early: a limit was reached or the user stopped it.
struct Stop {
    QString message;
};

// "[x]" and "x" alike.
QString withoutBrackets(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2);
    return t;
}

// "A → B → A", the first name closing the circle.
QString circle(const std::vector<int> &cycle, const QStringList &names)
{
    // For cycle {2, 5} with names A to F, the result is "C → F → C". A long cycle is cut after
    // MaxNamesInCycle names, and the first name still closes it.
    QStringList parts;
    for (int node : cycle) {
        if (parts.size() == MaxNamesInCycle) {
            parts << QStringLiteral("…");
            break;
        }
        parts << names[node];
    }
    parts << names[cycle.front()];
    return parts.join(QStringLiteral(" → "));
}

bool overlapsHorizontally(const QRectF &a, const QRectF &b)
{
    // The comparisons are strict, so rects that only touch at an edge do not overlap.
    return a.left() < b.right() && b.left() < a.right();
}

class Preparation : public ExpressionScope
{
public:
    // Each bound data set gets a state whose current row starts at 0. Slots and data nodes refer
    // to it by its position in this list.
    Preparation(const ReportTemplate &tpl, const ReportBindings &bindings, PreparedReport &out,
                const ReportLimits &limits)
        : m_tpl(tpl), m_bindings(bindings), m_out(out), m_limits(limits)
    {
        for (auto it = bindings.dataSets.begin(); it != bindings.dataSets.end(); ++it)
            m_dataSets.push_back({it.key(), it.value().get(), 0});
    }

    bool run(QStringList &messages)
    {
        // The output is reset at the start, so pages of an earlier run never mix with this one;
        // the template's pictures are carried over.
        m_out = PreparedReport();
        m_out.pictures = m_tpl.pictures;
        // Date and time are taken once, so every page of a run shows the same moment.
        m_today = QDate::currentDate();
        m_now = QTime::currentTime();
        m_progressClock.start();
        try {
            compileVariables();
            for (const TemplatePage &page : m_tpl.pages)
                compilePage(page);
            indexAggregates();
            // Any compile error, including a missing data set or field, skips layout altogether,
            // so the output keeps only the pictures.
            if (m_errors.isEmpty()) {
                for (size_t i = 0; i < m_tpl.pages.size(); ++i)
                    if (m_tpl.pages[i].visible)
                        layOutPage(m_tpl.pages[i], m_layouts[i]);
                // The last page is closed with last = true, so a page footer that must not print
                // on the last page is left out there.
                if (m_pageOpen)
                    finishPage(true);
                fillTotalPages();
            }
        } catch (const Stop &stop) {
            m_errors.add(stop.message);
        }
        // Errors come before notes. Only errors decide the result; notes alone still return true.
        messages = m_errors.lines() + m_notes;
        return m_errors.isEmpty();
    }

    // ExpressionScope
    int bindField(const QString &dataSet, const QString &field, QString *) override
    {
        // User fields are not checked here: their value is asked of userValue by name each time
        // the field is read.
        if (dataSet == m_bindings.userDataSetName) {
            m_slots.push_back({Slot::User, -1, -1, field});
            return int(m_slots.size()) - 1;
        }
        // A field that is not there reads as empty; the preparation fails
        // once every missing one is known.
        const int ds = dataSetIndex(dataSet);
        // Data set names compare without regard to case. A missing set or field is recorded but
        // still gets a slot, so compilation goes on and every missing name is reported together.
        const int column = ds < 0 ? -1 : m_dataSets[size_t(ds)].rows->fieldIndex(field);
        if (ds < 0)
            m_errors.missingDataSet(dataSet);
        else if (column < 0)
            m_errors.missingField(dataSet, field);
        // A new slot is made on every call, even for a field bound before; the expression keeps
        // the returned index.
        m_slots.push_back({column < 0 ? Slot::Missing : Slot::Row, ds, column, field});
        return int(m_slots.size()) - 1;
    }

    int bindVariable(const QString &name) override
    {
        // System names match in lower case, with or without the "#", so "Page#" and "PAGE" both
        // read the page number.
        static const QHash<QString, int> system{{QStringLiteral("date"), VarDate},
                                                {QStringLiteral("time"), VarTime},
                                                {QStringLiteral("page#"), VarPage},
                                                {QStringLiteral("page"), VarPage},
                                                {QStringLiteral("totalpages#"), VarTotalPages},
                                                {QStringLiteral("totalpages"), VarTotalPages},
                                                {QStringLiteral("line#"), VarLine},
                                                {QStringLiteral("line"), VarLine}};
        const QString key = name.toLower();
        if (const auto it = system.find(key); it != system.end())
            return *it;
        // Template variables come after the system ones: variable i is slot SystemVariables + i.
        if (const auto it = m_variableIndex.find(key); it != m_variableIndex.end())
            return SystemVariables + *it;
        // The memo's own value, in highlight conditions.
        return key == QLatin1String("value") ? VarValue : -1;
    }

    QVariant fieldValue(int slot) const override
    {
        const Slot &s = m_slots[size_t(slot)];
        switch (s.kind) {
        case Slot::User:
            // Without a userValue function, user fields read as empty text.
            return m_bindings.userValue ? m_bindings.userValue(s.name) : QString();
        case Slot::Missing:
            return {};
        case Slot::Row:
            break;
        }
        // A row slot reads the current row of its data set, which setRow moves as bands iterate.
        const DataSetState &ds = m_dataSets[size_t(s.dataSet)];
        return ds.rows->value(ds.row, s.column);
    }

    QVariant variable(int slot) const override
    {
        switch (slot) {
        case VarDate:
            return m_today;
        case VarTime:
            return m_now;
        case VarPage:
            return double(m_out.pages.size());
        case VarTotalPages:
            return TotalPagesMark;
        case VarLine:
            return double(m_line);
        case VarValue:
            return m_memoValue;
        default:
            break;
        }
        const VariableState &v = m_variables[size_t(slot - SystemVariables)];
        // The cached value stands while the generation has not moved. A variable read during its
        // own evaluation returns its old value instead of recursing. A variable whose expression
        // failed to compile reads as its default empty value.
        if (v.generation == m_generation || v.evaluating || !v.expression)
            return v.value;
        v.evaluating = true;
        v.value = v.expression->evaluate(*this);
        v.evaluating = false;
        v.generation = m_generation;
        return v.value;
    }

    QVariant aggregateValue(int slot) const override
    {
        const AggregateState &a = m_aggregates[size_t(slot)];
        // Avg, Min and Max are invalid until a value has been counted, while Sum and Count give 0.
        // For example, a sum of 30 over 4 counted values gives an Avg of 7.5.
        switch (a.expression->aggregates()[size_t(a.index)].function) {
        case ReportExpression::Aggregate::Sum:
            return a.sum;
        case ReportExpression::Aggregate::Avg:
            return a.count ? QVariant(a.sum / double(a.count)) : QVariant();
        case ReportExpression::Aggregate::Min:
            return a.count ? QVariant(a.min) : QVariant();
        case ReportExpression::Aggregate::Max:
            return a.count ? QVariant(a.max) : QVariant();
        case ReportExpression::Aggregate::Count:
            return double(a.count);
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
        enum Kind { Row, User, Missing };
        Kind kind;
        int dataSet;
        int column;
        QString name;
    };
    struct PageLayout {
        const TemplateBand *title = nullptr, *summary = nullptr, *pageHeader = nullptr, *pageFooter = nullptr;
        std::vector<std::unique_ptr<DataNode>> nodes;
        std::vector<DataNode *> masters;
        QHash<QString, const TemplateBand *> byName; // by lower-case name
    };

    // This is a linear search without regard to case, and the first match wins when two bindings
    // differ only in case.
    int dataSetIndex(const QString &name) const
    {
        for (size_t i = 0; i < m_dataSets.size(); ++i)
            if (m_dataSets[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    void note(const QString &text)
    {
        // Repeated text is dropped, so a note raised for every row appears once.
        if (m_notes.size() < MaxNotes && !m_notes.contains(text))
            m_notes << text;
    }

    // Compilation.

    int compileExpression(const QString &text, const TemplateBand *band)
    {
        // A failed compile returns -1 and records the error. Callers keep -1 and treat that
        // expression as absent.
        auto expression = std::make_unique<ReportExpression>();
        QString error;
        if (!expression->compile(text, *this, &error)) {
            m_errors.add(error);
            return -1;
        }
        // Variables are compiled and checked first: their depth is known here.
        int depth = expression->depth();
        bool readsTooDeepVariable = false; // whose chain was refused already
        for (int slot : expression->variables())
            if (const size_t v = size_t(slot - SystemVariables); slot >= SystemVariables && v < m_variables.size()) {
                depth = std::max(depth, expression->depth() + m_variables[v].depth);
                readsTooDeepVariable = readsTooDeepVariable || m_variables[v].depth > MaxEvaluationDepth;
            }
        if (depth > MaxEvaluationDepth) {
            // When a variable it reads was already too deep, that chain has been reported, so no
            // second error is added.
            if (!readsTooDeepVariable)
                m_errors.add(QStringLiteral("[%1]: выражение вычисляется глубже %2 уровней")
                                 .arg(text.left(80))
                                 .arg(MaxEvaluationDepth));
            return -1;
        }
        // Each aggregate gets its slot in m_aggregates and remembers the band the expression
        // prints in, so that band can reset it.
        for (size_t i = 0; i < expression->aggregates().size(); ++i) {
            expression->aggregates()[i].slot = int(m_aggregates.size());
            m_aggregates.push_back({expression.get(), int(i), band});
        }
        m_expressions.push_back(std::move(expression));
        return int(m_expressions.size()) - 1;
    }

    // The template's variables, refused when they refer to each other in a
    // circle or in chains too long to evaluate.
    void compileVariables()
    {
        QStringList names;
        for (auto it = m_tpl.variables.begin(); it != m_tpl.variables.end(); ++it) {
            const QString key = it.key().toLower();
            if (m_variableIndex.contains(key))
                continue; // names compare without regard to case: the first one counts
            // Variable i is the i-th distinct name. A later name that differs only in case is
            // ignored, and its expression is never compiled.
            m_variableIndex.insert(key, int(names.size()));
            names << it.key();
        }
        std::vector<int> expressions;
        for (const QString &name : names)
            expressions.push_back(compileExpression(m_tpl.variables.value(name), nullptr));
        ReferenceGraph graph(int(names.size()));
        // A variable that failed to compile costs 1 and adds no edges.
        std::vector<int> cost(names.size(), 1);
        for (size_t i = 0; i < expressions.size(); ++i) {
            if (expressions[i] < 0)
                continue;
            const ReportExpression &e = *m_expressions[size_t(expressions[i])];
            cost[i] = e.depth();
            for (int slot : e.variables())
                if (slot >= SystemVariables)
                    graph.addEdge(int(i), slot - SystemVariables);
        }
        // A circle stops the compilation of variables: m_variables stays empty, and the recorded
        // error keeps layout from running.
        const std::vector<int> cycle = graph.findCycle();
        if (!cycle.empty()) {
            m_errors.add(
                cycle.size() == 1
                    ? QStringLiteral("Переменная %1 ссылается на себя").arg(names[cycle.front()])
                    : QStringLiteral("Переменные ссылаются друг на друга по кругу: %1").arg(circle(cycle, names)));
            return;
        }
        // Each variable's depth is its own plus the costliest chain it reads. For example, A of
        // depth 2 reading B of depth 3, which reads nothing, gives A a depth of 5.
        const std::vector<int> depth = graph.chainCosts(cost);
        m_variables.resize(expressions.size());
        for (size_t i = 0; i < expressions.size(); ++i) {
            m_variables[i].expression = expressions[i] < 0 ? nullptr : m_expressions[size_t(expressions[i])].get();
            m_variables[i].depth = depth[i];
        }
        // Only the deepest variable is named in the error, even when several exceed the limit.
        const auto deepest = std::max_element(depth.begin(), depth.end());
        if (deepest != depth.end() && *deepest > MaxEvaluationDepth)
            m_errors.add(QStringLiteral("Переменная %1 вычисляется через цепочку переменных глубже %2 уровней")
                             .arg(names[deepest - depth.begin()])
                             .arg(MaxEvaluationDepth));
    }

    // The date format of a memo that shows one date.
    static QString datePattern(const TemplateObject &object, const CompiledMemo &memo)
    {
        // An inline format decides only when the memo is a single expression segment; otherwise
        // the object's format does. The pattern is used only for DateTime formats.
        const TemplateFormat &format = memo.segments.size() == 1 && memo.segments.front().inlineFormat
                                           ? memo.segments.front().format
                                           : object.format;
        return format.kind == TemplateFormat::DateTime ? format.pattern : QString();
    }

    int addStyle(const ReportItemStyle &style)
    {
        // Every style is appended anew, never looked up. Items refer to their style by its index
        // in the output's style list.
        m_out.styles.push_back(style);
        return int(m_out.styles.size()) - 1;
    }

    void compileMemo(const TemplateBand &band, const TemplateObject &object)
    {
        CompiledMemo memo;
        // A data field memo ignores its text and binds the field directly; the field's data set
        // defaults to the band's.
        if (!object.dataField.isEmpty()) {
            memo.dataField =
                bindField(object.dataSet.isEmpty() ? band.dataSet : object.dataSet, object.dataField, nullptr);
        } else {
            for (MemoText::Part &part : MemoText::split(object.text)) {
                Segment segment;
                if (!part.isExpression) {
                    segment.literal = part.text;
                } else {
                    segment.inlineFormat = part.hasInlineFormat;
                    segment.format = part.format;
                    segment.expression = compileExpression(part.text, &band);
                    // The memo is flagged when any of its expressions uses the page count, and its
                    // items are then filled in after layout.
                    if (segment.expression >= 0 && m_expressions[size_t(segment.expression)]->usesTotalPages())
                        memo.usesTotalPages = true;
                }
                memo.segments.push_back(std::move(segment));
            }
        }
        ReportItemStyle style = object.style;
        style.datePattern = datePattern(object, memo);
        memo.style = addStyle(style);
        // Each highlight gets a copy of the memo's style, changed only in the parts it applies.
        // The condition and style lists stay parallel to object.highlights, with -1 for an empty
        // condition.
        for (const TemplateHighlight &h : object.highlights) {
            ReportItemStyle highlighted = style;
            if (h.applyFont)
                highlighted.font = h.font;
            if (h.applyFill)
                highlighted.fill = h.fill;
            if (h.applyFrame)
                highlighted.frame.sides = h.frameSides;
            memo.highlightConditions.push_back(
                h.condition.trimmed().isEmpty() ? -1 : compileExpression(withoutBrackets(h.condition), &band));
            memo.highlightStyles.push_back(addStyle(highlighted));
        }
        m_memos.insert(&object, std::move(memo));
    }

    // Child bands that lead back to themselves would print forever.
    void checkChildren(const TemplatePage &page, const PageLayout &layout)
    {
        QHash<const TemplateBand *, int> index;
        QStringList names;
        for (const TemplateBand &band : page.bands) {
            index.insert(&band, int(names.size()));
            names << band.name;
        }
        ReferenceGraph graph(int(names.size()));
        for (const TemplateBand &band : page.bands)
            if (const TemplateBand *child = layout.byName.value(band.child.toLower()); child && !band.child.isEmpty())
                graph.addEdge(index.value(&band), index.value(child));
        const std::vector<int> cycle = graph.findCycle();
        if (cycle.size() == 1)
            m_errors.add(QStringLiteral("Бэнд %1 указан дочерним сам себе").arg(names[cycle.front()]));
        else if (!cycle.empty())
            m_errors.add(QStringLiteral("Бэнды указаны дочерними друг другу по кругу: %1").arg(circle(cycle, names)));
    }

    void compilePage(const TemplatePage &page)
    {
        // This must run before layout: layOutPage takes the i-th entry of m_layouts for the i-th
        // template page, invisible pages included.
        PageLayout layout;
        std::vector<const TemplateBand *> flow;
        for (const TemplateBand &band : page.bands) {
            // The first band of a name wins when children are looked up by name.
            if (!layout.byName.contains(band.name.toLower()))
                layout.byName.insert(band.name.toLower(), &band);
            for (const TemplateObject &object : band.objects) {
                if (object.kind == TemplateObject::Memo)
                    compileMemo(band, object);
                else
                    m_styles.insert(&object, addStyle(object.style));
            }
            // Title, summary, page header and page footer are kept apart, and the last band of
            // each kind wins. Child bands print only through their parents, and every other band
            // goes into the flow.
            switch (band.kind) {
            case TemplateBand::ReportTitle:
                layout.title = &band;
                break;
            case TemplateBand::ReportSummary:
                layout.summary = &band;
                break;
            case TemplateBand::PageHeader:
                layout.pageHeader = &band;
                break;
            case TemplateBand::PageFooter:
                layout.pageFooter = &band;
                break;
            case TemplateBand::Child:
                break;
            default:
                flow.push_back(&band);
            }
        }
        checkChildren(page, layout);
        // The order in the file means nothing; the designer's Top links the bands.
        std::stable_sort(flow.begin(), flow.end(),
                         [](const TemplateBand *a, const TemplateBand *b) { return a->top < b->top; });
        std::vector<Group> pendingGroups;
        const TemplateBand *pendingHeader = nullptr;
        DataNode *lastData = nullptr;
        // The last data band of each level: master, detail, subdetail.
        DataNode *lastOfLevel[3] = {nullptr, nullptr, nullptr};
        for (const TemplateBand *band : flow) {
            switch (band->kind) {
            case TemplateBand::Header:
                // A header waits for the next data band; a second header before it replaces the
                // first.
                pendingHeader = band;
                break;
            case TemplateBand::GroupHeader: {
                Group group;
                group.header = band;
                // The group's condition is compiled from the header, with or without square
                // brackets around it.
                group.condition = compileExpression(withoutBrackets(band->condition), band);
                pendingGroups.push_back(group);
                break;
            }
            case TemplateBand::MasterData:
            case TemplateBand::DetailData:
            case TemplateBand::SubdetailData: {
                auto node = std::make_unique<DataNode>();
                node->band = band;
                node->header = pendingHeader;
                // Groups waiting above a data band become its groups, outermost first.
                node->groups = std::move(pendingGroups);
                pendingGroups.clear();
                pendingHeader = nullptr;
                if (!band->dataSet.isEmpty()) {
                    node->dataSet = dataSetIndex(band->dataSet);
                    if (node->dataSet < 0)
                        m_errors.missingDataSet(band->dataSet);
                } else {
                    // A band without a data set prints RowCount rows, clamped to 0..MaxRowCount.
                    // For example, a RowCount of 5000 prints 1000 rows and adds a note.
                    node->rowCount = std::clamp(band->rowCount, 0, MaxRowCount);
                    if (band->rowCount > MaxRowCount)
                        note(QStringLiteral("%1: RowCount %2 ограничен %3 строками")
                                 .arg(band->name)
                                 .arg(band->rowCount)
                                 .arg(MaxRowCount));
                }
                if (!band->filter.trimmed().isEmpty())
                    node->filter = compileExpression(withoutBrackets(band->filter), band);
                // The level comes from the band's kind. A detail with no band of the level above
                // falls back until it finds one, down to master. For example, a SubdetailData
                // right after a master becomes that master's detail.
                int level = band->kind == TemplateBand::MasterData ? 0 : band->kind == TemplateBand::DetailData ? 1 : 2;
                while (level > 0 && !lastOfLevel[level - 1])
                    --level;
                node->master = level == 0;
                if (level == 0)
                    layout.masters.push_back(node.get());
                else
                    lastOfLevel[level - 1]->details.push_back(node.get());
                lastOfLevel[level] = node.get();
                // A new band at a level ends the chains below it, so the next deeper band attaches
                // to this one.
                for (int deeper = level + 1; deeper < 3; ++deeper)
                    lastOfLevel[deeper] = nullptr;
                lastData = node.get();
                layout.nodes.push_back(std::move(node));
                break;
            }
            case TemplateBand::GroupFooter: {
                // A group footer closes the innermost group of the last data band that has no
                // footer yet. Without one, it is a compile error.
                bool placed = false;
                if (lastData)
                    for (auto it = lastData->groups.rbegin(); it != lastData->groups.rend() && !placed; ++it)
                        if (!it->footer) {
                            it->footer = band;
                            placed = true;
                        }
                if (!placed)
                    m_errors.add(QStringLiteral("%1: нет заголовка группы выше").arg(band->name));
                break;
            }
            case TemplateBand::Footer:
                // Only the first Footer after a data band is kept; a later one is ignored.
                if (lastData && !lastData->footer)
                    lastData->footer = band;
                break;
            default:
                break;
            }
        }
        m_layouts.push_back(std::move(layout));
    }

    // Aggregates by the band they count and by the band they print in, so
    // that a row touches only its own.
    void indexAggregates()
    {
        // Aggregates are indexed by the lower-case name of the band they count, and by the band
        // they are placed in.
        for (size_t i = 0; i < m_aggregates.size(); ++i) {
            const AggregateState &a = m_aggregates[i];
            m_aggregatesOfBand[a.expression->aggregates()[size_t(a.index)].band.toLower()].push_back(i);
            m_aggregatesPlacedIn[a.placedIn].push_back(i);
        }
    }

    // Limits.

    void checkStop()
    {
        if (m_limits.stopRequested && m_limits.stopRequested())
            throw Stop{QStringLiteral("Подготовка отчёта остановлена")};
    }

    // One more data row looked at.
    void visitRow()
    {
        // Every row looked at counts, including rows tested only for a filter, for details, or for
        // KeepTogether. Every 256th row also checks whether a stop was requested.
        if (++m_rowVisits > m_limits.rowVisitLimit)
            throw Stop{QStringLiteral("Отчёт перебирает больше %1 строк данных: подготовка остановлена")
                           .arg(m_limits.rowVisitLimit)};
        if (m_rowVisits % 256 == 0)
            checkStop();
    }

    // Layout.

    double pageBottom() const
    {
        const TemplatePage &p = *m_page;
        // The page bottom is the paper less its bottom margin, less a visible page footer's
        // height, so bands stop above the footer.
        double bottom = (p.paperMm.height() - p.marginsMm.bottom()) * ReportPixelsPerMm;
        if (m_layout->pageFooter && m_layout->pageFooter->visible)
            bottom -= m_layout->pageFooter->height;
        return bottom;
    }
    double pageTop() const { return m_page->marginsMm.top() * ReportPixelsPerMm; }

    void startPage()
    {
        checkStop();
        // The limit is at least one page, so a setting of 0 still allows a single page.
        if (m_out.pages.size() >= size_t(std::max(1, m_limits.pageLimit)))
            throw Stop{QStringLiteral("Отчёт превысил предел в %1 стр.: подготовка остановлена\n"
                                      "Предел задаёт настройка pageLimit раздела [reports] файла orneta.ini")
                           .arg(m_limits.pageLimit)};
        ReportPage page;
        page.paperMm = m_page->paperMm;
        page.marginsMm = m_page->marginsMm;
        m_out.pages.push_back(std::move(page));
        m_pageOpen = true;
        m_pageText = 0;
        m_lastTexts.clear();
        m_y = pageTop();
        const bool first = m_out.pages.size() == 1;
        if (first && m_layout->title)
            printChain(m_layout->title, false);
        // The title prints only on the first page, so this height is 0 on later pages.
        const double titleHeight = m_y - pageTop();
        if (m_layout->pageHeader && (!first || m_layout->pageHeader->printOnFirstPage))
            printChain(m_layout->pageHeader, false);
        for (const TemplateBand *band : m_reprint)
            printChain(band, false);
        m_flowStart = m_y;
        // Subtracting the title gives where the flow would start on a later page. newPageHelps and
        // pageRoom compare against that position.
        m_freshFlowStart = m_flowStart - titleHeight;
    }

    // Whether a new page gives more room than this one has left: something
    // stands in the flow above, or the report title takes room only here.
    bool newPageHelps() const { return m_y > m_freshFlowStart + 0.01; }
    // The room of the flow of a page without the title.
    double pageRoom() const { return pageBottom() - m_freshFlowStart; }

    void finishPage(bool last)
    {
        const TemplateBand *footer = m_layout->pageFooter;
        // The footer prints unless this is the last page and it is not meant for the last page, or
        // this is the first page and it is not meant for the first. A one-page report needs both
        // flags.
        if (footer && (!last || footer->printOnLastPage) && (m_out.pages.size() > 1 || footer->printOnFirstPage)) {
            m_y = pageBottom();
            printChain(footer, false);
        }
        m_pageOpen = false;
        // Aggregates of the page footer count one page each.
        resetAggregatesIn(footer);
    }

    void newPage()
    {
        finishPage(false);
        startPage();
    }

    // Prints a band and the chain of its child bands where the flow stands;
    // with `breaks`, a band that does not fit starts a new page.
    void printChain(const TemplateBand *band, bool breaks)
    {
        // Child names are followed through byName. An invisible band ends the chain unless it lets
        // its child print; circles of children were refused at compile time.
        for (const TemplateBand *b = band; b;
             b = b->child.isEmpty() ? nullptr : m_layout->byName.value(b->child.toLower())) {
            if (!b->visible) {
                if (b->printChildIfInvisible)
                    continue;
                break;
            }
            MeasuredBand measured = measureBand(b);
            // A band breaks onto a new page only when it overflows the bottom by more than 0.01
            // and a new page would give more room. Otherwise it is placed where it stands, even
            // past the bottom.
            if (breaks && m_y + measured.height > pageBottom() + 0.01 && newPageHelps()) {
                newPage();
                // Page numbers and repeated texts are those of the new page.
                measured = measureBand(b);
            }
            place(measured);
        }
    }

    void printBand(const TemplateBand *band)
    {
        if (band)
            printChain(band, true);
    }

    // Marks an item whose whole text is one numeric or date value.
    static void noteValue(const QVariant &value, const TemplateFormat &format, ReportItem &item)
    {
        if (format.kind == TemplateFormat::DateTime && !format.pattern.isEmpty()) {
            const QDateTime when = ReportFormat::toDateTime(value);
            if (when.isValid()) {
                item.value = ReportItem::Date;
                // The date becomes a day count: whole days since the fixed date, plus the time as
                // a fraction of 86,400,000 ms. For example, noon adds 0.5.
                item.number =
                    double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
            }
            return;
        }
        const int type = value.typeId();
        const bool numeric = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
                             type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float;
        bool ok = numeric;
        // Text counts as a number only under a Numeric format. Then, like a numeric type, it marks
        // the item only when it converts to a finite number.
        const double number =
            numeric || format.kind == TemplateFormat::Numeric ? ReportFormat::toNumber(value, &ok) : 0;
        if (ok && std::isfinite(number)) {
            item.value = ReportItem::Number;
            item.number = number;
        }
    }

    // The memo's text; *value is what "Value" reads in its highlight conditions.
    QString memoText(const TemplateObject &object, const CompiledMemo &memo, ReportItem &item, QVariant *value)
    {
        // A data field memo's text is the formatted field value, and that raw value is what Value
        // reads.
        if (memo.dataField >= 0) {
            *value = fieldValue(memo.dataField);
            noteValue(*value, object.format, item);
            return ReportFormat::format(*value, object.format);
        }
        QString text;
        for (const Segment &s : memo.segments) {
            if (s.expression < 0) {
                text += s.literal;
            } else {
                *value = m_expressions[size_t(s.expression)]->evaluate(*this);
                const TemplateFormat &format = s.inlineFormat ? s.format : object.format;
                // Only a memo that is a single expression marks its item as a number or date.
                if (memo.segments.size() == 1)
                    noteValue(*value, format, item);
                text += ReportFormat::format(*value, format);
            }
            // Texts reach the limit only by being cut, here or in the expression.
            if (text.size() >= ReportExpression::MaxTextLength) {
                text.truncate(ReportExpression::MaxTextLength);
                note(QStringLiteral("%1: текст длиннее %2 знаков обрезан")
                         .arg(object.name)
                         .arg(ReportExpression::MaxTextLength));
                break;
            }
        }
        // With several segments, Value is the whole text. With a single expression segment, it is
        // that expression's raw value.
        if (memo.segments.size() != 1)
            *value = text;
        return text;
    }

    // A memo's item: its text, the style its highlights give, and false when
    // it prints nothing.
    bool memoItem(const TemplateObject &object, ReportItem &item)
    {
        const CompiledMemo &memo = m_memos[&object];
        item.kind = ReportItem::Text;
        item.style = memo.style;
        item.text = memoText(object, memo, item, &m_memoValue);
        // Highlights are tried in order, and a later true one replaces the style set by an earlier
        // one. A true highlight that is not visible drops the memo at once.
        for (size_t h = 0; h < memo.highlightConditions.size(); ++h) {
            const int condition = memo.highlightConditions[h];
            if (condition < 0 || !ReportExpression::isTrue(m_expressions[size_t(condition)]->evaluate(*this)))
                continue;
            if (!object.highlights[h].visible)
                return false;
            item.style = memo.highlightStyles[h];
        }
        // Text is compared with the last text this object printed on the current page, since
        // startPage clears the map. An empty text is never treated as a repeat.
        if (object.suppressRepeated) {
            QString &last = m_lastTexts[&object];
            if (!item.text.isEmpty() && item.text == last) {
                item.text.clear();
                item.value = ReportItem::NoValue;
            } else {
                last = item.text;
            }
        }
        const ReportItemStyle &style = m_out.styles[size_t(item.style)];
        // An empty memo without fill or frame makes no item, so nothing is placed or counted for
        // it.
        if (item.text.isEmpty() && !style.fill.isValid() && style.frame.sides == 0)
            return false;
        // Auto width keeps the edge its alignment holds: right-aligned text keeps its right edge,
        // centred text its centre, and other text its left edge.
        if (object.autoWidth && TextFit::canMeasure()) {
            const double width = m_fit.textWidth(item);
            const QRectF r = item.rect;
            item.rect.setWidth(width);
            if (style.hAlign == ReportItemStyle::AlignRight)
                item.rect.moveRight(r.right());
            else if (style.hAlign == ReportItemStyle::AlignCenter)
                item.rect.moveLeft(r.center().x() - width / 2);
        }
        return true;
    }

    MeasuredBand measureBand(const TemplateBand *band)
    {
        ++m_generation; // a band is one moment: variables are evaluated once for it
        MeasuredBand out;
        out.height = band->height;
        const ReportItem::Region region = band->kind == TemplateBand::PageHeader   ? ReportItem::PageHeader
                                          : band->kind == TemplateBand::PageFooter ? ReportItem::PageFooter
                                                                                   : ReportItem::Body;
        std::vector<const TemplateObject *> objects; // per item
        for (const TemplateObject &object : band->objects) {
            if (!object.visible)
                continue;
            ReportItem item;
            item.region = region;
            item.rect = object.rect;
            switch (object.kind) {
            case TemplateObject::Memo:
                if (!memoItem(object, item))
                    continue;
                break;
            case TemplateObject::Line:
                item.kind = ReportItem::Line;
                item.style = m_styles.value(&object);
                break;
            case TemplateObject::Shape:
                item.kind = object.shape == TemplateObject::Ellipse          ? ReportItem::Ellipse
                            : object.shape == TemplateObject::RoundRectangle ? ReportItem::RoundRectangle
                                                                             : ReportItem::Rectangle;
                item.style = m_styles.value(&object);
                break;
            case TemplateObject::Picture:
                item.kind = ReportItem::Picture;
                item.style = m_styles.value(&object);
                break;
            }
            // The flag is taken per item in step with the item list, so place() can find the item
            // again later.
            out.totalPages.push_back(object.kind == TemplateObject::Memo && m_memos[&object].usesTotalPages);
            out.items.push_back(std::move(item));
            objects.push_back(&object);
        }
        if (band->stretched && TextFit::canMeasure())
            stretch(*band, objects, out);
        // Text scales are computed after stretching, on the final rects.
        for (ReportItem &item : out.items)
            if (item.kind == ReportItem::Text)
                item.textScale = m_fit.scale(item);
        return out;
    }

    // A stretched band: memos that stretch grow to their text, what lies
    // below them moves down as far, the band grows by the most any object grew
    // (never past a page), and objects stretched to the band's height reach
    // its new bottom.
    void stretch(const TemplateBand &band, const std::vector<const TemplateObject *> &objects, MeasuredBand &out)
    {
        const size_t n = objects.size();
        std::vector<double> growth(n, 0), shift(n, 0);
        for (size_t i = 0; i < n; ++i) {
            ReportItem &item = out.items[i];
            if (objects[i]->stretch == TemplateObject::DontStretch || item.kind != ReportItem::Text)
                continue;
            item.textScale = m_fit.scale(item);
            // This is how far the text's height exceeds its rect, never negative; DontStretch
            // objects and non-text items do not grow.
            growth[i] = std::max(0.0, m_fit.textHeight(item) - item.rect.height());
        }
        double increase = 0;
        for (size_t j = 0; j < n; ++j) {
            // An object moves down by the largest growth of any growing object that ends above it,
            // within half a pixel, and overlaps it horizontally. For example, a memo growing 10
            // above a line shifts the line down 10.
            for (size_t i = 0; i < n; ++i)
                if (growth[i] > 0 && i != j && objects[j]->rect.top() >= objects[i]->rect.bottom() - 0.5 &&
                    overlapsHorizontally(objects[i]->rect, objects[j]->rect))
                    shift[j] = std::max(shift[j], growth[i]);
            // The band grows by the largest shift plus growth of any single object.
            increase = std::max(increase, shift[j] + growth[j]);
        }
        // The height is capped at a page's room, but the cap is never below the band's own height.
        const double room = std::max(band.height, pageRoom());
        out.height = std::min(room, band.height + increase);
        for (size_t i = 0; i < n; ++i) {
            QRectF &r = out.items[i].rect;
            r.translate(0, shift[i]);
            r.setHeight(r.height() + growth[i]);
            if (objects[i]->stretch == TemplateObject::MaxHeight)
                r.setBottom(std::max(r.bottom(), out.height));
            // Moved or grown objects that now pass the new bottom are cut there, never to a
            // negative height.
            if (r.bottom() > out.height && (growth[i] > 0 || shift[i] > 0))
                r.setBottom(std::max(r.top(), out.height));
        }
    }

    // Puts a measured band where the flow stands.
    void place(MeasuredBand &measured)
    {
        // Items become page coordinates here: the left margin plus the flow's current height.
        const double left = m_page->marginsMm.left() * ReportPixelsPerMm;
        ReportPage &page = m_out.pages.back();
        for (size_t i = 0; i < measured.items.size(); ++i) {
            ReportItem &item = measured.items[i];
            item.rect.translate(left, m_y);
            m_text += item.text.size();
            m_pageText += item.text.size();
            // The per-page limit is checked before the report limit, and both before the item is
            // added, so the throw leaves the page without it.
            if (page.items.size() >= MaxItemsPerPage || m_pageText > MaxTextPerPage)
                throw Stop{QStringLiteral("На странице %1 больше %2 объектов или %3 знаков текста: "
                                          "подготовка остановлена")
                               .arg(m_out.pages.size())
                               .arg(MaxItemsPerPage)
                               .arg(MaxTextPerPage)};
            if (++m_itemCount > MaxItems || m_text > MaxText)
                throw Stop{QStringLiteral("Отчёт больше %1 объектов или %2 знаков текста: подготовка остановлена")
                               .arg(MaxItems)
                               .arg(MaxText)};
            // The item is remembered by page and item index, because its text is completed only
            // after the last page exists.
            if (measured.totalPages[i])
                m_totalPageItems.emplace_back(m_out.pages.size() - 1, page.items.size());
            page.items.push_back(std::move(item));
        }
        // The flow advances by the measured height, which may exceed the band's own height after
        // stretching.
        m_y += measured.height;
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
        // Only aggregates placed in this band are reset, so a header and a footer reset their own
        // totals.
        for (size_t i : m_aggregatesPlacedIn.value(band))
            resetAggregate(m_aggregates[i]);
    }
    void accumulate(const TemplateBand *band)
    {
        // Aggregates are matched to the counted band by lower-case name.
        for (size_t i : m_aggregatesOfBand.value(band->name.toLower())) {
            AggregateState &a = m_aggregates[i];
            const ReportExpression::Aggregate &def = a.expression->aggregates()[size_t(a.index)];
            if (def.function == ReportExpression::Aggregate::Count) {
                ++a.count;
                continue;
            }
            // The argument is evaluated fresh for the current row, because the generation moves
            // first.
            ++m_generation;
            const QVariant value = a.expression->evaluateNode(def.argument, *this);
            // Empty values are left out of Sum, Avg, Min and Max, while Count above counts every
            // row.
            if (!value.isValid() || value.isNull())
                continue;
            const double v = ReportFormat::toNumber(value);
            // The first counted value sets both the minimum and the maximum.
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
        // A band naming a data set that is not bound has no rows.
        return node.band->dataSet.isEmpty() ? node.rowCount : 0;
    }
    QString conditionValue(const Group &group)
    {
        ++m_generation;
        // A group without a compiled condition reads as empty text, so it never changes after its
        // first row.
        return group.condition < 0 ? QString()
                                   : ReportFormat::plainText(m_expressions[size_t(group.condition)]->evaluate(*this));
    }

    // Whether the row prints: it meets the band's filter, and it has detail
    // rows to show unless it prints without them. Leaves the row current.
    bool rowPrints(DataNode &node, int row)
    {
        visitRow();
        setRow(node, row);
        if (node.filter >= 0) {
            ++m_generation;
            if (!ReportExpression::isTrue(m_expressions[size_t(node.filter)]->evaluate(*this)))
                return false;
        }
        // A row with details prints only if some detail has a printing row, unless the band prints
        // without details.
        if (node.details.empty() || node.band->printIfDetailEmpty)
            return true;
        bool detailRows = false;
        for (DataNode *detail : node.details)
            if (hasPrintingRows(*detail)) {
                detailRows = true;
                break;
            }
        // A detail band may read the same data set.
        setRow(node, row);
        return detailRows;
    }
    bool hasPrintingRows(DataNode &node)
    {
        const int rows = rowsOf(node);
        for (int row = 0; row < rows; ++row)
            if (rowPrints(node, row))
                return true;
        return false;
    }

    // Height a group starting at `row` needs, for KeepTogether.
    double groupHeight(DataNode &node, size_t level, int row, int rows)
    {
        // The current group values of this level and the outer ones are what the rows ahead must
        // keep.
        std::vector<QString> start;
        for (size_t g = 0; g <= level; ++g)
            start.push_back(node.groups[g].last);
        int count = 0;
        for (int r = row; r < rows; ++r) {
            visitRow();
            setRow(node, r);
            bool same = true;
            for (size_t g = 0; g <= level && same; ++g)
                same = conditionValue(node.groups[g]) == start[g];
            if (!same)
                break;
            ++count;
        }
        setRow(node, row);
        // Rows are counted at the data band's own height, without stretching. Each header and
        // footer of this group and of the groups inside it is then added.
        double height = count * node.band->height;
        for (size_t g = level; g < node.groups.size(); ++g)
            height += (node.groups[g].header ? node.groups[g].header->height : 0) +
                      (node.groups[g].footer ? node.groups[g].footer->height : 0);
        return height;
    }

    // A heading never stands alone at the foot of a page: the headers about
    // to print go to a new page unless the first row fits after them.
    void keepWithFirstRow(const DataNode &node, bool first, size_t changed)
    {
        double need = 0;
        bool keep = false;
        auto add = [&](const TemplateBand *band) {
            if (band && band->visible) {
                need += band->height;
                keep = keep || band->keepWithData;
            }
        };
        if (first)
            add(node.header);
        for (size_t g = changed; g < node.groups.size(); ++g)
            add(node.groups[g].header);
        // Nothing happens unless one of the headers about to print asks to be kept with its data.
        if (!keep)
            return;
        need += node.band->visible ? node.band->height : 0;
        // A break happens only when it helps and when the headers with one row fit on an empty
        // page.
        if (m_y + need > pageBottom() + 0.01 && newPageHelps() && need <= pageRoom())
            newPage();
    }

    void printGroupFooters(DataNode &node, size_t from)
    {
        // Footers print innermost first, and each stops reprinting its group's header.
        for (size_t g = node.groups.size(); g-- > from;) {
            printBand(node.groups[g].footer);
            if (node.groups[g].header && node.groups[g].header->reprintOnNewPage)
                std::erase(m_reprint, node.groups[g].header);
        }
    }

    void printData(DataNode &node)
    {
        const int rows = rowsOf(node);
        int previous = -1; // the row printed last
        int line = 0;
        for (int row = 0; row < rows; ++row) {
            // Only master rows report progress, at most once per ProgressInterval, as a row number
            // out of the row total.
            if (node.master && m_limits.progress && m_progressClock.elapsed() >= ProgressInterval) {
                m_limits.progress(row + 1, rows);
                m_progressClock.restart();
            }
            if (!rowPrints(node, row))
                continue;
            const bool first = previous < 0;
            size_t changed = node.groups.size();
            for (size_t g = 0; g < node.groups.size(); ++g)
                if (first || conditionValue(node.groups[g]) != node.groups[g].last) {
                    changed = g;
                    break;
                }
            if (!first && changed < node.groups.size()) {
                // A group footer prints while the group's last row is current.
                setRow(node, previous);
                printGroupFooters(node, changed);
                setRow(node, row);
            }
            // This check runs before any header of this row prints.
            keepWithFirstRow(node, first, changed);
            if (first) {
                // Header and footer totals start afresh with the band's first printed row.
                resetAggregatesIn(node.header);
                resetAggregatesIn(node.footer);
                printBand(node.header);
                if (node.header && node.header->reprintOnNewPage)
                    m_reprint.push_back(node.header);
            }
            for (size_t g = changed; g < node.groups.size(); ++g) {
                Group &group = node.groups[g];
                group.last = conditionValue(group);
                line = 0;
                // A header that starts a new page does so only after the first row, and only when
                // something already stands in the flow.
                if (group.header && group.header->startNewPage && !first && m_y > m_flowStart)
                    newPage();
                else if (group.header && group.header->keepTogether) {
                    const double need = groupHeight(node, g, row, rows);
                    // The group's estimated height decides whether it moves to a new page, but
                    // only when it would fit there.
                    if (m_y + need > pageBottom() && newPageHelps() && need <= pageRoom())
                        newPage();
                }
                resetAggregatesIn(group.header);
                resetAggregatesIn(group.footer);
                printBand(group.header);
                if (group.header && group.header->reprintOnNewPage)
                    m_reprint.push_back(group.header);
            }
            if (node.band->startNewPage && !first && m_y > m_flowStart)
                newPage();
            // Aggregates count the row before the band prints, so a total shown in the data band
            // already includes it.
            accumulate(node.band);
            // The line number counts from 1 within the current innermost group, since a new group
            // resets the count.
            m_line = ++line;
            printBand(node.band);
            for (DataNode *detail : node.details)
                printData(*detail);
            // Details overwrite m_line, so it is set back for this level's later bands.
            m_line = line;
            previous = row;
        }
        if (previous < 0)
            return;
        // The last printed row is made current again, so footers read its values.
        setRow(node, previous);
        printGroupFooters(node, 0);
        printBand(node.footer);
        if (node.header && node.header->reprintOnNewPage)
            std::erase(m_reprint, node.header);
    }

    void layOutPage(const TemplatePage &page, PageLayout &layout)
    {
        // Each template page starts on a new page, and the previous one is closed without its
        // last-page status.
        if (m_pageOpen)
            finishPage(false);
        m_page = &page;
        m_layout = &layout;
        // Reprinted headers belong to the page that registered them.
        m_reprint.clear();
        startPage();
        for (DataNode *master : layout.masters)
            printData(*master);
        printBand(layout.summary);
    }

    void fillTotalPages()
    {
        // The page count is known only now. Each waiting item gets it in place of the mark, and
        // its scale is measured again for the new text.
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
    const ReportLimits &m_limits;
    PreparationErrors m_errors;
    QStringList m_notes;
    QDate m_today;
    QTime m_now;

    std::vector<DataSetState> m_dataSets;
    std::vector<Slot> m_slots;
    std::vector<std::unique_ptr<ReportExpression>> m_expressions;
    std::vector<AggregateState> m_aggregates;
    QHash<QString, std::vector<size_t>> m_aggregatesOfBand;
    QHash<const TemplateBand *, std::vector<size_t>> m_aggregatesPlacedIn;
    QHash<QString, int> m_variableIndex; // by lower-case name
    std::vector<VariableState> m_variables;
    quint64 m_generation = 1; // changes whenever what an expression reads may have changed
    QVariant m_memoValue;
    QHash<const TemplateObject *, CompiledMemo> m_memos;
    QHash<const TemplateObject *, int> m_styles;
    QHash<const TemplateObject *, QString> m_lastTexts; // of memos that suppress repeated texts, on this page
    std::vector<PageLayout> m_layouts;

    const TemplatePage *m_page = nullptr;
    PageLayout *m_layout = nullptr;
    bool m_pageOpen = false;
    double m_y = 0;
    double m_flowStart = 0;      // where the flow of bands begins on this page
    double m_freshFlowStart = 0; // and on a page without the report title
    int m_line = 0;
    std::vector<const TemplateBand *> m_reprint;
    std::vector<std::pair<size_t, size_t>> m_totalPageItems;
    size_t m_itemCount = 0;
    qint64 m_text = 0;     // characters of the report's texts
    qint64 m_pageText = 0; // and of this page's
    qint64 m_rowVisits = 0;
    QElapsedTimer m_progressClock;
    TextFit m_fit{m_out.styles};
};

} // namespace

bool ReportEngine::prepare(const ReportTemplate &tpl, const ReportBindings &bindings, PreparedReport &out,
                           QString *errorText, const ReportLimits &limits)
{
    Preparation preparation(tpl, bindings, out, limits);
    QStringList messages;
    const bool ok = preparation.run(messages);
    if (!tpl.skipped.isEmpty())
        messages << tpl.skipped.text();
    if (errorText)
        *errorText = messages.join(QLatin1Char('\n'));
    return ok;
}
