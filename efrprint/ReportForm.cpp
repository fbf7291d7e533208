#include "efrprint/ReportForm.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

#include <cmath>

namespace efrprint {

using kainjow::mustache::data;
using kainjow::mustache::mustache;

namespace {

const QString kPageToken = QStringLiteral("@@STRANA@@");
const QString kPagesToken = QStringLiteral("@@STRAN@@");

const QLocale &czech()
{
    static const QLocale l(QLocale::Czech, QLocale::CzechRepublic);
    return l;
}

std::string u8(const QString &s) { return s.toStdString(); }

bool parseSize(const QString &text, QPageSize::PageSizeId &size)
{
    static const QMap<QString, QPageSize::PageSizeId> sizes = {
        {QStringLiteral("a3"), QPageSize::A3}, {QStringLiteral("a4"), QPageSize::A4}, {QStringLiteral("a5"), QPageSize::A5},
        {QStringLiteral("letter"), QPageSize::Letter}, {QStringLiteral("legal"), QPageSize::Legal}};
    const auto it = sizes.find(text.toLower());
    if (it == sizes.end())
        return false;
    size = *it;
    return true;
}

bool parseSetup(const QString &line, PageSetup &page, QString *error)
{
    static const QRegularExpression attr(QStringLiteral("([A-Za-z-]+)\\s*=\\s*(\"([^\"]*)\"|[^\\s\"]+)"));
    for (auto it = attr.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1).toLower();
        const QString value = m.captured(3).isNull() ? m.captured(2) : m.captured(3);
        bool ok = true;
        if (key == QLatin1String("size")) {
            ok = parseSize(value, page.size);
        } else if (key == QLatin1String("orientation")) {
            if (value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                page.orientation = QPageLayout::Landscape;
            else if (value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                page.orientation = QPageLayout::Portrait;
            else
                ok = false;
        } else if (key == QLatin1String("margins")) {
            const QStringList parts = value.split(QLatin1Char(','));
            double v[4] = {};
            ok = parts.size() == 4;
            for (int i = 0; ok && i < 4; ++i)
                v[i] = parts[i].trimmed().toDouble(&ok);
            if (ok)
                page.margins = QMarginsF(v[0], v[1], v[2], v[3]);
        } else if (key == QLatin1String("font")) {
            page.fontFamily = value;
        } else if (key == QLatin1String("font-size")) {
            page.fontSize = value.toDouble(&ok);
            ok = ok && page.fontSize > 0;
        } else if (key == QLatin1String("gap")) {
            page.gap = value.toDouble(&ok);
        } else {
            ok = false;
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("neplatné nastavení stránky %1=\"%2\"").arg(key, value);
            return false;
        }
    }
    return true;
}

QString fieldDate(const QString &text)
{
    // "yyyy-mm-dd" or "yyyy-mm-ddThh:nn:ss"; the zero date prints as nothing.
    if (text.isEmpty() || text.startsWith(QLatin1String("0001-01-01")))
        return {};
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid() && dt.time() != QTime(0, 0))
        return dt.toString(QStringLiteral("d.M.yyyy H:mm"));
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("d.M.yyyy")) : text;
}

class DataBuilder
{
public:
    DataBuilder(RenderedReport &out) : m_out(out) {}

    data table(const DataTableData &t)
    {
        data rows{data::type::list};
        for (int i = 0; i < t.rows.size(); ++i) {
            data row{data::type::object};
            row.set("_i", u8(QString::number(i + 1)));
            for (const DataColumn &c : t.columns)
                field(row, t, i, c, t.rows[i].value(c.name));
            rows.push_back(row);
        }
        return rows;
    }

private:
    void field(data &row, const DataTableData &t, int index, const DataColumn &c, const QString &v)
    {
        const std::string n = u8(c.name);
        if (c.type == QLatin1String("double") || c.type == QLatin1String("decimal")) {
            const double x = v.toDouble();
            row.set(n, u8(numberText(x)));
            row.set(n + "_2", u8(numberText(x, 2)));
            row.set(n + "_0", u8(numberText(x, 0)));
            row.set(n + "_nz", data(x != 0));
        } else if (c.type == QLatin1String("int") || c.type == QLatin1String("short")
                   || c.type == QLatin1String("unsignedShort")) {
            const qlonglong x = v.toLongLong();
            row.set(n, u8(QString::number(x)));
            row.set(n + "_nz", data(x != 0));
        } else if (c.type == QLatin1String("boolean")) {
            const bool b = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            row.set(n, data(b));
            row.set(n + "_nz", data(b));
        } else if (c.type == QLatin1String("dateTime")) {
            const QString d = fieldDate(v);
            row.set(n, u8(d));
            row.set(n + "_nz", data(!d.isEmpty()));
        } else if (c.type == QLatin1String("base64Binary")) {
            QImage image;
            if (!v.isEmpty())
                image.loadFromData(QByteArray::fromBase64(v.toLatin1()));
            const QString address = image.isNull() ? QString()
                                                   : QStringLiteral("efrprint:/%1/%2/%3").arg(t.name).arg(index).arg(c.name);
            if (!image.isNull())
                m_out.images.insert(address, image);
            row.set(n, u8(address));
            row.set(n + "_nz", data(!address.isEmpty()));
        } else {
            row.set(n, u8(v));
            row.set(n + "_html", u8(htmlFragment(v)));
            row.set(n + "_nz", data(!v.trimmed().isEmpty()));
            if (c.name == QLatin1String("Obrazek")) {
                const QString address = pictureFile(v);
                row.set(n + "_img", u8(address));
                row.set(n + "_img_nz", data(!address.isEmpty()));
            }
        }
    }

    QString pictureFile(const QString &path)
    {
        if (path.trimmed().isEmpty())
            return {};
        const QString address = QUrl::fromLocalFile(path).toString();
        if (m_out.images.contains(address))
            return address;
        QImage image;
        if (!QFileInfo(path).isFile() || !image.load(path))
            return {};
        m_out.images.insert(address, image);
        return address;
    }

    RenderedReport &m_out;
};

QString fill(const QString &tmpl, const data &root, QString *error)
{
    mustache m(u8(tmpl));
    m.set_custom_escape([](const std::string &s) { return u8(QString::fromStdString(s).toHtmlEscaped()); });
    if (!m.is_valid()) {
        if (error)
            *error = QString::fromStdString(m.error_message());
        return {};
    }
    std::string out = m.render(root);
    if (!m.is_valid()) {
        if (error)
            *error = QString::fromStdString(m.error_message());
        return {};
    }
    return QString::fromStdString(out);
}

} // namespace

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(QPageSize(size), orientation, margins, QPageLayout::Millimeter);
}

QFont PageSetup::font() const
{
    QFont f(fontFamily);
    f.setPointSizeF(fontSize);
    return f;
}

QString numberText(double value, int decimals)
{
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;  // no "-0,00"
    return czech().toString(value, 'f', decimals);
}

QString numberText(double value)
{
    QString t = numberText(value, 4);
    const QChar point = czech().decimalPoint().at(0);
    if (t.contains(point)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(point))
            t.chop(1);
    }
    return t;
}

QString htmlFragment(const QString &text)
{
    if (Qt::mightBeRichText(text)) {
        static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                             QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = body.match(text);
        return m.hasMatch() ? m.captured(1) : text;
    }
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return html;
}

std::optional<FormTemplate> parseForm(const QString &text, QString *error)
{
    static const QRegularExpression setup(QStringLiteral("^\\s*<!--page\\b(.*?)-->"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = setup.match(text);
    if (!m.hasMatch()) {
        if (error)
            *error = QStringLiteral("chybí úvodní řádek s nastavením stránky (<!--page ...-->)");
        return std::nullopt;
    }
    FormTemplate form;
    if (!parseSetup(m.captured(1), form.page, error))
        return std::nullopt;

    static const QRegularExpression marker(QStringLiteral("<!--(style|header|footer|body)-->"));
    const QString rest = text.mid(m.capturedEnd());
    QString *section = &form.body;
    qsizetype from = 0;
    for (auto it = marker.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch s = it.next();
        *section += rest.mid(from, s.capturedStart() - from);
        const QString name = s.captured(1);
        section = name == QLatin1String("style")    ? &form.style
                  : name == QLatin1String("header") ? &form.header
                  : name == QLatin1String("footer") ? &form.footer
                                                    : &form.body;
        from = s.capturedEnd();
    }
    *section += rest.mid(from);
    for (QString *s : {&form.style, &form.header, &form.footer, &form.body})
        *s = s->trimmed();
    return form;
}

std::optional<FormTemplate> readForm(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return parseForm(QString::fromUtf8(f.readAll()), error);
}

QString RenderedReport::withPage(const QString &html, int page, int pages)
{
    return QString(html).replace(kPageToken, QString::number(page)).replace(kPagesToken, QString::number(pages));
}

void RenderedReport::prepare(QTextDocument &doc, const QString &html, QPaintDevice *device) const
{
    if (device)
        doc.documentLayout()->setPaintDevice(device);
    doc.setDocumentMargin(0);
    doc.setDefaultFont(page.font());
    doc.setDefaultStyleSheet(style);
    for (auto it = images.begin(); it != images.end(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    doc.setHtml(html);
}

std::optional<RenderedReport> renderReport(const FormTemplate &form, const DataSetData &ds, QString *error)
{
    RenderedReport out;
    out.page = form.page;
    out.style = form.style;
    data root{data::type::object};
    DataBuilder builder(out);
    for (const DataTableData &t : ds.tables) {
        root.set(u8(t.name), builder.table(t));
        root.set(u8(t.name) + "_nz", data(!t.rows.isEmpty()));
    }
    root.set("page", u8(kPageToken));
    root.set("pages", u8(kPagesToken));
    root.set("dnes", u8(QDate::currentDate().toString(QStringLiteral("d.M.yyyy"))));

    const std::pair<const QString *, QString *> sections[] = {
        {&form.header, &out.header}, {&form.footer, &out.footer}, {&form.body, &out.body}};
    for (const auto &[tmpl, html] : sections) {
        QString e;
        *html = fill(*tmpl, root, &e);
        if (!e.isEmpty()) {
            if (error)
                *error = QStringLiteral("chyba v šabloně: ") + e;
            return std::nullopt;
        }
    }
    return out;
}

int paintReport(const RenderedReport &report, QPagedPaintDevice &device, int from, int to, QString *error)
{
    device.setPageLayout(report.page.pageLayout());
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("tisk nelze zahájit");
        return 0;
    }
    const qreal width = device.width();
    const qreal height = device.height();
    const qreal gap = report.page.gap * device.logicalDpiY() / 25.4;

    // Header and footer are measured once, with the page tokens as digits.
    const auto measure = [&](const QString &html) -> qreal {
        if (html.isEmpty())
            return 0;
        QTextDocument doc;
        report.prepare(doc, RenderedReport::withPage(html, 8, 8), &device);
        doc.setTextWidth(width);
        return doc.size().height() + gap;
    };
    const qreal headerHeight = measure(report.header);
    const qreal footerHeight = measure(report.footer);
    const qreal bodyHeight = std::max<qreal>(height - headerHeight - footerHeight, height / 4);

    QTextDocument body;
    report.prepare(body, report.body, &device);
    body.setPageSize(QSizeF(width, bodyHeight));
    const int pages = body.pageCount();

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    const auto drawAt = [&](QTextDocument &doc, qreal y, const QRectF &clip) {
        painter.save();
        painter.translate(0, y);
        painter.setClipRect(clip);
        context.clip = clip;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    };
    const int first = std::max(1, from);
    const int last = std::min(pages, to);
    for (int p = first; p <= last; ++p) {
        if (p > first)
            device.newPage();
        if (!report.header.isEmpty()) {
            QTextDocument doc;
            report.prepare(doc, RenderedReport::withPage(report.header, p, pages), &device);
            doc.setTextWidth(width);
            drawAt(doc, 0, QRectF(0, 0, width, headerHeight));
        }
        drawAt(body, headerHeight - (p - 1) * bodyHeight, QRectF(0, (p - 1) * bodyHeight, width, bodyHeight));
        if (!report.footer.isEmpty()) {
            QTextDocument doc;
            report.prepare(doc, RenderedReport::withPage(report.footer, p, pages), &device);
            doc.setTextWidth(width);
            drawAt(doc, height - footerHeight + gap, QRectF(0, 0, width, footerHeight));
        }
    }
    painter.end();
    return pages;
}

} // namespace efrprint
