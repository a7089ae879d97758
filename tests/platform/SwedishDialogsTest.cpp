// Qt's own windows as the program shows them speak Swedish: the print box with
// its options and its properties (for a PDF file and, where a CUPS of the
// test's own can start, for a printer), the save box with a folder of files,
// and the menus of a text box, a spin box, a scroll bar and a read-only text.
// Every visible text, tooltip, list entry, header and the name and description
// a screen reader reads is gathered and held against Qt's English words.
#include "platform/FileDialogs.h"
#include "platform/Printer.h"
#include "support/PrivateCups.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Words of the English texts of those windows that no Swedish text holds.
const QStringList kEnglish = {
    "Print",       "Printer",     "Cancel",      "Options",   "Properties", "Name",
    "Location",    "Type",        "Output",      "File",      "Files",      "Size",
    "Date",        "Modified",    "Computer",    "Undo",      "Redo",       "Cut",
    "Copy",        "Paste",       "Delete",      "Select",    "Look",       "Back",
    "Forward",     "Parent",      "Directory",   "Folder",    "Create",     "New",
    "View",        "Detail",      "Sidebar",     "Save",      "Open",       "Yes",
    "Copies",      "Collate",     "Reverse",     "Color",     "Grayscale",  "Pages",
    "Page",        "Range",       "Current",     "Selection", "Double",     "Sided",
    "Binding",     "Off",         "Settings",    "Step",      "Up",         "Down",
    "Scroll",      "Here",        "Top",         "Bottom",    "Left",       "Right",
    "Edge",        "Local",       "Write",       "Preview",   "Paper",      "Width",
    "Height",      "Source",      "Orientation", "Portrait",  "Landscape",  "Margin",
    "Margins",     "Sheet",       "Job",         "Advanced",  "Banner",     "Billing",
    "Priority",    "Immediately", "Hold",        "Shift",     "Night",      "Weekend",
    "Specific",    "Time",        "None",        "Envelope",  "Postcard",   "Custom",
    "Millimeters", "Inches",      "Points",      "Drive",     "Unknown",    "bytes",
    "document",    "plain",       "Places",      "Bookmarks", "Show",       "hidden",
    "Rename",      "Remove",      "Recent",      "Please",    "the",        "of",
    "to",          "from"};

// The text as shown: without the marks of the underlined letters.
QString shown(QString t) {
    // A doubled ampersand stands for a literal one, so it is parked as QChar(1) while the single
    // underline marks are removed, then put back: "Spara &som" becomes "Spara som" and "A && B"
    // becomes "A & B".
    t.replace(QLatin1String("&&"), QChar(1));
    t.remove(QLatin1Char('&'));
    t.replace(QChar(1), QLatin1Char('&'));
    return t.trimmed();
}

// Each hit is listed as the English word followed by the text it was found in, ordered by kEnglish
// and then by texts; one text can yield several hits.
QStringList englishIn(const QStringList& texts) {
    QStringList found;
    for (const QString& w : kEnglish) {
        // The word must stand between non-letters or the ends of the text, and \p{L} counts
        // Swedish letters as letters, so "Print" matches "Print range" but not "Printing", and
        // "to" matches nothing inside "Stopp".
        const QRegularExpression word(QStringLiteral("(^|[^\\p{L}])") + w +
                                          QStringLiteral("($|[^\\p{L}])"),
                                      QRegularExpression::CaseInsensitiveOption);
        for (const QString& t : texts)
            if (word.match(t).hasMatch())
                found << w + QStringLiteral(" in \"") + t + QLatin1Char('"');
    }
    // An empty list means no English word was found.
    return found;
}

// What a window shows, and what a screen reader reads of it.
class Reader {
public:
    // Widgets whose texts are the print system's or the user's own.
    std::function<bool(const QWidget*)> skip = [](const QWidget*) { return false; };
    // Distinct shown texts, kept in the order they were first added.
    QStringList texts;

    // Every collected text passes through here, so marks are stripped, surrounding space is
    // trimmed, and empty texts, paths and repeats never enter the list.
    void add(const QString& t) {
        const QString s = shown(t);
        // A path is the user's own.
        if (!s.isEmpty() && !s.startsWith(QLatin1Char('/')) && !texts.contains(s))
            texts << s;
    }

    // findChildren is recursive, so every visible descendant outside a skipped subtree is read;
    // the accessibility walk then adds what a screen reader would hear from the top.
    void window(QWidget* w) {
        add(w->windowTitle());
        widget(w);
        // Only visible children are read, so a tab page counts only while its tab is the current
        // one; callers switch tabs and call window() again, collecting into the same list.
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible() && !skipped(c))
                widget(c);
        accessible(QAccessible::queryAccessibleInterface(w), 0);
    }

    // Only the part before the tab is kept, dropping the shortcut text; separators carry no text.
    void menu(QMenu* m) {
        for (QAction* a : m->actions())
            if (!a->isSeparator())
                add(a->text().section(QLatin1Char('\t'), 0, 0));
        accessible(QAccessible::queryAccessibleInterface(m), 0);
    }

private:
    // Walks up the parent chain, so one skipped widget hides its whole subtree.
    bool skipped(const QWidget* w) const {
        for (; w; w = w->parentWidget())
            if (skip(w))
                return true;
        return false;
    }

    // The casts are independent, so a widget of several kinds is read by each matching branch. A
    // QHeaderView is also a QAbstractItemView, so both its section titles and its model's cells
    // are read; add() drops any repeats.
    void widget(QWidget* w) {
        add(w->toolTip());
        add(w->accessibleName());
        add(w->accessibleDescription());
        if (auto* l = qobject_cast<QLabel*>(w))
            add(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w))
            add(g->title());
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                add(t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                add(c->itemText(i));
        if (auto* e = qobject_cast<QLineEdit*>(w))
            add(e->placeholderText());
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            add(s->specialValueText()), add(s->text());
        // Hidden sections are passed over; header data is read for the header's own orientation
        // with the default display role.
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i))
                    add(h->model()->headerData(i, h->orientation()).toString());
        // Only the rows directly under the view's root index are read, across every column, so a
        // file list shows the entries of its current folder but not deeper levels.
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            const QModelIndex root = v->rootIndex();
            for (int r = 0; r < v->model()->rowCount(root); ++r)
                for (int c = 0; c < v->model()->columnCount(root); ++c)
                    add(v->model()->index(r, c, root).data().toString());
        }
    }

    void accessible(QAccessibleInterface* a, int depth) {
        // The depth limit of 12 and the limit of 400 children per node bound the walk; invisible
        // nodes and their children are left out.
        if (!a || depth > 12 || a->state().invisible)
            return;
        // Skipped widgets are cut from the accessibility tree as well, so their names and
        // descriptions are not read either.
        if (QObject* o = a->object(); o && o->isWidgetType() && skipped(static_cast<QWidget*>(o)))
            return;
        add(a->text(QAccessible::Name));
        add(a->text(QAccessible::Description));
        for (int i = 0; i < a->childCount() && i < 400; ++i)
            accessible(a->child(i), depth + 1);
    }
};

// Runs step once the modal window that open() opens shows; whatever the step
// leaves open is closed, so that a failing check cannot hang the test.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& step) {
    // A modal that is already active, such as the print box while its properties open, is not
    // taken as the new window; this lets calls nest.
    QWidget* before = QApplication::activeModalWidget();
    bool ran = false;
    // The timer is started before open(), because open() blocks in the modal's own event loop, and
    // that loop is what keeps the timer firing.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == before || ran)
            return;
        // Set before step runs, because step spins event loops of its own and the timer could
        // otherwise fire again and re-enter.
        ran = true;
        poll.stop();
        step(*m);
        // Closes every modal stacked above the earlier one, innermost first. An ASSERT that fails
        // inside step returns early, and without this the window would stay open and open() would
        // never return.
        while ((m = QApplication::activeModalWidget()) && m != before)
            m->close();
    });
    poll.start();
    open();
    // False only when open() returned without a new modal ever showing.
    EXPECT_TRUE(ran) << "no window opened";
}

// The texts of the menu a right click on w opens, the menu then closed with Esc.
QStringList contextMenu(QWidget* w, QPoint at = {}) {
    Reader r;
    EXPECT_TRUE(fyn::test::withContextMenu(
        w,
        [&](QMenu& m) {
            // Read while the menu is open, then Esc closes it so that withContextMenu sees the
            // popup gone and returns true.
            r.menu(&m);
            QTest::keyClick(&m, Qt::Key_Escape);
        },
        at))
        << "no menu opened";
    return r.texts;
}

QAbstractButton* buttonNamed(QWidget& in, const QString& text) {
    // Returns the first visible button whose shown text matches exactly, or nullptr, which click()
    // reports as a failure.
    for (QAbstractButton* b : in.findChildren<QAbstractButton*>())
        if (b->isVisible() && shown(b->text()) == text)
            return b;
    return nullptr;
}

void click(QAbstractButton* b) {
    // A failed ASSERT returns only from click(); the caller carries on.
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// A folder with a subfolder and two files, for the file boxes to list.
class FolderOfFiles {
public:
    FolderOfFiles() {
        // The subfolder and two files make three entries, which readFileBox waits for. The 9-byte
        // "%PDF-1.4\n" is listed as "9 byte", and 3000 bytes is 3000 / 1024 ≈ 2.93 KiB, shown as
        // "2,93 KiB".
        EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Kvitton")));
        for (const auto& [name, bytes] :
             {std::pair{"kassabok.txt", QByteArray(3000, 'x')}, {"lista.pdf", "%PDF-1.4\n"}}) {
            QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    QString path() const { return dir.path(); }

private:
    // Deleted with its contents when the object is destroyed, which happens after the dialogs that
    // listed it have closed.
    QTemporaryDir dir;
};

// A file box read as it opens, then in its detail view once the folder's three
// entries are listed, then the menu of its name box; closed with "Avbryt".
struct FileBoxTexts {
    // The face as the box opens, the detail view once listed, and the right-click menu of the file
    // name box.
    QStringList face, detail, nameMenu;
};

// A picture of a window beside the test program, to look at.
void picture(QWidget& w, const char* name) {
    // Saved beside the test executable; a failed save fails the check.
    EXPECT_TRUE(w.grab().toImage().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                        QLatin1String(name)));
}

void readFileBox(QWidget& box, FileBoxTexts& seen, const char* pictureName) {
    Reader face, detail;
    face.window(&box);
    seen.face = face.texts;
    // The detail view is what shows the size, type and date columns.
    click(box.findChild<QAbstractButton*>(QStringLiteral("detailModeButton")));
    auto* view = box.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view && view->isVisible());
    // The model fills in asynchronously, so this waits until all three entries exist and column 2,
    // the type column, has text.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view->model()->rowCount(view->rootIndex()) == 3 &&
               !view->model()->index(0, 2, view->rootIndex()).data().toString().isEmpty();
    }));
    detail.window(&box);
    seen.detail = detail.texts;
    // Sizes, kinds and dates whole in their columns, not cut short.
    auto* tree = qobject_cast<QTreeView*>(view);
    ASSERT_TRUE(tree);
    // Lets pending layout run so that the column widths have settled before they are measured.
    QApplication::processEvents();
    // Columns 1 to 3 are size, type and date; each cell's text width must fit within its column.
    for (int r = 0; r < 3; ++r)
        for (int c = 1; c < 4; ++c) {
            const QModelIndex i = view->model()->index(r, c, view->rootIndex());
            EXPECT_LE(view->fontMetrics().horizontalAdvance(i.data().toString()),
                      tree->columnWidth(c))
                << i.data().toString().toStdString();
        }
    if (pictureName)
        picture(box, pictureName);
    // The name box's menu is read before "Avbryt" closes the box, which ends the modal that
    // whileModal waits on.
    seen.nameMenu = contextMenu(box.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")));
    click(buttonNamed(box, QStringLiteral("Avbryt")));
}

// The print box, read: its first face, its options, its properties and, for
// a file, the file box of its "..." button.
struct PrintBoxTexts {
    QStringList face, options, properties, spinMenu;
    FileBoxTexts browse;
};

// A negative printerRow selects the list's last entry and also turns on the pictures and the "..."
// file box step; skip hides subtrees from every Reader used here.
PrintBoxTexts readPrintBox(int printerRow, const std::function<bool(const QWidget*)>& skip) {
    PrintBoxTexts seen;
    const FolderOfFiles folder;
    auto printers = platform::makeQtPrinters();
    // The box is always cancelled, so setup is expected to return nullptr.
    whileModal([&] { EXPECT_EQ(printers->setup(nullptr), nullptr); },
               [&](QWidget& box) {
                   auto* list = box.findChild<QComboBox*>(QStringLiteral("printers"));
                   ASSERT_TRUE(list);
                   list->setCurrentIndex(printerRow < 0 ? list->count() - 1 : printerRow);
                   Reader face;
                   face.skip = skip;
                   face.window(&box);
                   seen.face = face.texts;

                   click(buttonNamed(box, QStringLiteral("Alternativ >>")));
                   Reader options;
                   options.skip = skip;
                   auto* tabs = box.findChild<QTabWidget*>(QStringLiteral("tabs"));
                   ASSERT_TRUE(tabs);
                   // Each tab is made current in turn, so that its page is visible when window()
                   // reads it.
                   for (int i = 0; i < tabs->count(); ++i) {
                       tabs->setCurrentIndex(i);
                       options.window(&box);
                   }
                   seen.options = options.texts;
                   if (printerRow < 0)
                       picture(box, "printbox.png");
                   auto* copies = box.findChild<QAbstractSpinBox*>(QStringLiteral("copies"));
                   ASSERT_TRUE(copies);
                   // The spin box lives on copiesTab, so that tab must be current for the right
                   // click to reach it.
                   tabs->setCurrentWidget(tabs->findChild<QWidget*>(QStringLiteral("copiesTab")));
                   seen.spinMenu = contextMenu(copies);

                   // This nested whileModal remembers the print box as the earlier modal, so it
                   // waits for the properties window that the button opens.
                   whileModal([&] { click(buttonNamed(box, QStringLiteral("Egenskaper"))); },
                              [&](QWidget& props) {
                                  Reader r;
                                  r.skip = skip;
                                  for (QTabWidget* t : props.findChildren<QTabWidget*>())
                                      for (int i = 0; i < t->count(); ++i) {
                                          t->setCurrentIndex(i);
                                          r.window(&props);
                                      }
                                  seen.properties = r.texts;
                                  if (printerRow < 0) {
                                      props.findChild<QTabWidget*>()->setCurrentIndex(0);
                                      picture(props, "printbox-properties.png");
                                  }
                                  click(buttonNamed(props, QStringLiteral("Avbryt")));
                              });
                   if (printerRow < 0) {
                       auto* file = box.findChild<QLineEdit*>(QStringLiteral("filename"));
                       ASSERT_TRUE(file);
                       // Pointing the output file into the scratch folder makes "..." open a file
                       // box that lists its three entries.
                       file->setText(folder.path() + QStringLiteral("/utskrift.pdf"));
                       whileModal(
                           [&] { click(buttonNamed(box, QStringLiteral("..."))); },
                           [&](QWidget& files) { readFileBox(files, seen.browse, nullptr); });
                   }
                   // Cancelling the print box lets setup() return, which ends the outer
                   // whileModal.
                   click(buttonNamed(box, QStringLiteral("Avbryt")));
               });
    return seen;
}

void expectSwedish(const QStringList& texts, const QStringList& known) {
    // Comparing the joined hits with "" puts every English word found, and all the texts, into one
    // failure message.
    EXPECT_EQ(englishIn(texts).join(" / ").toStdString(), "") << texts.join(" | ").toStdString();
    // Each known text must appear exactly as shown, after marks are stripped and space is trimmed.
    for (const QString& k : known)
        EXPECT_TRUE(texts.contains(k))
            << k.toStdString() << " not in " << texts.join(" | ").toStdString();
}

const QStringList kSpinMenu = {"Ångra",   "Gör om",       "Klipp ut",  "Kopiera",  "Klistra in",
                               "Ta bort", "Markera allt", "Stega upp", "Stega ned"};

// The columns of a folder's list as the file boxes show them.
const QStringList kFolderList = {"Namn", "Storlek",      "Typ",    "Ändringsdatum",
                                 "Mapp", "PDF-dokument", "9 byte", "2,93 KiB"};
const QStringList kNameMenu = {"Ångra",      "Gör om",  "Klipp ut",    "Kopiera",
                               "Klistra in", "Ta bort", "Markera allt"};

void expectFolderList(const FileBoxTexts& seen) {
    expectSwedish(seen.detail, kFolderList);
    // Dates in the Swedish short form.
    EXPECT_GE(seen.detail.indexOf(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")), 0)
        << seen.detail.join(" | ").toStdString();
    expectSwedish(seen.nameMenu, kNameMenu);
}

TEST(SwedishDialogs, ThePrintBoxToAPdfFileSpeaksSwedishThroughout) {
    // Nothing is skipped, so every text of the PDF path must be Swedish.
    const PrintBoxTexts seen = readPrintBox(-1, [](const QWidget*) { return false; });
    expectSwedish(seen.face, {"Skriv ut", "Avbryt", "Alternativ >>", "Skrivare",
                              "Namn:", "Egenskaper", "Plats:", "Typ:", "Utdatafil:", "Lokal fil",
                              "Skriv en PDF-fil", "Skriv till fil (PDF)"});
    expectSwedish(seen.options, {"Alternativ <<", "Kopior", "Alternativ", "Utskriftsintervall",
                                 "Skriv ut alla", "Sidor från", "till", "Kopior:", "Omvänd ordning",
                                 "Färgläge", "Färg", "Gråskala", "Dubbelsidig utskrift", "Av"});
    expectSwedish(seen.spinMenu, kSpinMenu);
    expectSwedish(seen.properties,
                  {"Skrivarens egenskaper", "Sida", "Papper", "Pappersstorlek:", "Orientering",
                   "Stående", "Liggande", "Marginaler", "Millimeter (mm)",
                   "Sidor per ark:", "Sidordning:", "OK", "Avbryt"});
    expectSwedish(seen.browse.face, {"Skriv till fil ...", "Leta i:", "Filnamn:", "Filtyp:",
                                     "Spara", "Avbryt", "Alla filer (*)"});
    expectFolderList(seen.browse);
}

TEST(SwedishDialogs, ThePrintBoxToAPrinterSpeaksSwedishBesideThePrintersOwnTexts) {
    // A print system of the test's own, with a single queue; the test is skipped with its reason
    // when that system cannot start.
    fyn::test::PrivateCups cups({QStringLiteral("Skrivaren")});
    if (!cups.running())
        GTEST_SKIP() << cups.reason().toStdString();
    // The queue's name, make, place, paper sizes and driver options are the
    // print system's.
    const QStringList theirs = {"printers", "type", "location", "pageSizeCombo",
                                "cupsPropertiesPage"};
    // Widgets are skipped by object name, and their subtrees drop out of both the widget walk and
    // the accessibility walk.
    const PrintBoxTexts seen =
        readPrintBox(0, [&](const QWidget* w) { return theirs.contains(w->objectName()); });
    expectSwedish(seen.face,
                  {"Skriv ut", "Avbryt", "Alternativ >>", "Namn:", "Egenskaper", "Plats:", "Typ:"});
    expectSwedish(seen.options, {"Sidurval:", "Alla sidor", "Udda sidor", "Jämna sidor"});
    expectSwedish(seen.properties, {"Skrivarens egenskaper", "Sida", "Avancerat", "Jobbalternativ",
                                    "Jobbhantering", "Schemalagd utskrift:", "Skriv ut genast",
                                    "Försättsblad", "Början:", "Slut:", "Inget"});
}

TEST(SwedishDialogs, TheSaveBoxItsFolderListAndItsNameBoxsMenuSpeakSwedish) {
    const FolderOfFiles folder;
    auto boxes = platform::makeQtFileDialogs();
    FileBoxTexts seen;
    whileModal(
        [&] {
            // The box is cancelled by readFileBox, so the returned name is empty.
            EXPECT_EQ(
                boxes->saveFileName(nullptr, {folder.path(), QStringLiteral("Lista.txt"), {}}),
                QString());
        },
        [&](QWidget& box) { readFileBox(box, seen, "savebox.png"); });
    expectSwedish(seen.face, {"Spara som", "Spara i:", "Filnamn:", "Filformat:", "Spara", "Avbryt",
                              "Bakåt", "Framåt", "Överordnad mapp", "Skapa ny mapp", "Listvy",
                              "Detaljvy", "Dator", "Alla filer (*)"});
    expectFolderList(seen);
}

TEST(SwedishDialogs, TheMenusOfAScrollBarAndAReadOnlyTextSpeakSwedish) {
    QScrollBar bar(Qt::Vertical);
    bar.resize(20, 200);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // The menu is read after a right click at the bar's centre.
    expectSwedish(contextMenu(&bar), {"Rulla hit", "Överst", "Nederst", "En sida uppåt",
                                      "En sida nedåt", "Rulla uppåt", "Rulla nedåt"});

    QPlainTextEdit text(QStringLiteral("Saldo 100,00"));
    text.setReadOnly(true);
    text.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
    text.selectAll();
    // The right click goes to the viewport, the widget that takes mouse input in a QPlainTextEdit.
    expectSwedish(contextMenu(text.viewport()), {"Kopiera", "Markera allt"});
}

} // namespace
