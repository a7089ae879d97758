// The output dialog's period: the date labels with their pop-up lists, the
// check of a changed period and the records it covers.
#include "core/Errors.h"
#include "core/Paths.h"
#include "core/State.h"
#include "ledger/Account.h"
#include "output/HandlerTrap.h"
#include "output/UtskrStatForm.h"
#include "platform/ClickLabel.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

namespace fyn {

using platform::makeControl;
using platform::placeTwips;
using platform::twips;

namespace {

// Decimal text of a count, for the error reports.
QString num(long n) {
    return QString::number(n);
}

// Where a date label's list opens: labelNr is the number in the label's name, and left is the
// list's x position in twips.
struct PopUp {
    int labelNr;
    int left; // twips
};

} // namespace

void UtskrStatForm::buildPeriod() {
    Label3 = makeControl<QLabel>(this, "Label3", QStringLiteral("Tidsperiod"));
    placeTwips(Label3, 5385, 120, 3300, 255);

    // Each date part can take focus and is filtered by the form. A click on it reaches openList
    // through its LabelN_Click slot.
    auto datePart = [this](const char* name, int left, int width, const char* spoken) {
        auto* l = makeControl<platform::ClickLabel>(this, name);
        placeTwips(l, left, 390, width, 255);
        // Read by the date it shows, and what that date is.
        l->setAccessibleDescription(QString::fromUtf8(spoken));
        l->setFocusPolicy(Qt::StrongFocus);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        return l;
    };
    auto dash = [this](const char* name, int left) {
        auto* l = makeControl<QLabel>(this, name, QStringLiteral("-"));
        placeTwips(l, left, 390, 120, 255);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    // Start year, month and day come first, then stop year, month and day, each pair joined by a
    // dash. The places table in openList puts each list's x position near its label's.
    Label7 = datePart("Label7", 5385, 540, "Startår");
    Label4 = dash("Label4", 5880);
    Label11 = datePart("Label11", 6045, 300, "Startmånad");
    Label5 = dash("Label5", 6307);
    Label9 = datePart("Label9", 6465, 300, "Startdag");
    Label6 = dash("Label6", 6900);
    // Only the dash between the two dates is named, so the period reads as start till stop.
    Label6->setAccessibleName(QStringLiteral("till"));
    Label8 = datePart("Label8", 7185, 540, "Slutår");
    dash("Label29", 7680);
    Label12 = datePart("Label12", 7845, 300, "Slutmånad");
    dash("Label30", 8107);
    Label10 = datePart("Label10", 8265, 300, "Slutdag");

    // Tells whether the period covers the whole account file; it stays hidden until InitDatum
    // shows it.
    Label14 = makeControl<QLabel>(this, "Label14");
    placeTwips(Label14, 5385, 720, 3300, 255);
    Label14->hide();

    // The three lists start hidden and are placed by openList. The year list is filled by
    // InitDatum, the month and day lists at each opening.
    auto list = [this](const char* name, int width, const char* spoken) {
        auto* l = makeControl<QListWidget>(this, name);
        l->resize(twips(width), twips(900));
        l->setAccessibleName(QString::fromUtf8(spoken));
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->hide();
        return l;
    };
    List1 = list("List1", 960, "År");
    List2 = list("List2", 720, "Månad");
    List3 = list("List3", 720, "Dag");

    connect(Label7, &platform::ClickLabel::clicked, this, &UtskrStatForm::Label7_Click);
    connect(Label8, &platform::ClickLabel::clicked, this, &UtskrStatForm::Label8_Click);
    connect(Label9, &platform::ClickLabel::clicked, this, &UtskrStatForm::Label9_Click);
    connect(Label10, &platform::ClickLabel::clicked, this, &UtskrStatForm::Label10_Click);
    connect(Label11, &platform::ClickLabel::clicked, this, &UtskrStatForm::Label11_Click);
    connect(Label12, &platform::ClickLabel::clicked, this, &UtskrStatForm::Label12_Click);
    // A mouse click and keyboard activation both end in listChosen, which ignores a hidden list or
    // one with no current row.
    for (QListWidget* l : {List1, List2, List3}) {
        connect(l, &QListWidget::itemClicked, this, [this, l] { listChosen(l); });
        connect(l, &QListWidget::itemActivated, this, [this, l] { listChosen(l); });
    }
}

// The six period fields are the state; the labels only show them.
void UtskrStatForm::showPeriod() {
    Label7->setText(PeriodStartYear);
    Label11->setText(PeriodStartMonth);
    Label9->setText(PeriodStartDay);
    Label8->setText(PeriodStopYear);
    Label12->setText(PeriodStopMonth);
    Label10->setText(PeriodStopDay);
}

// Resets all period state, loads the chosen account's postings and sets the period to the first
// and last posting's dates. trapHandler runs the first lambda and, on a failure, builds the report
// from the second; InitDatum returns its result.
bool UtskrStatForm::InitDatum() {
    // How far the load got, for the error report: it stays 0 when loadPostings fails.
    int examined = 0;
    return output::trapHandler(
        [&] {
            // Clearing first means a failed load or an unknown kind leaves an empty period, with
            // StartRec 1 > StopRec 0 meaning no records.
            Data.clear();
            RecCount = 0;
            for (QString* p : {&PeriodStartYear, &PeriodStartMonth, &PeriodStartDay,
                               &PeriodStopYear, &PeriodStopMonth, &PeriodStopDay})
                p->clear();
            StartRec = 1;
            StopRec = 0;
            TopRec = 1;
            List1->clear();
            output::Kind kind;
            // An OutKontoSlag that names no kind loads nothing, and the labels and year list stay
            // empty.
            if (ledger::kindOf(OutKontoSlag, kind)) {
                Data.loadPostings(accountFolder(OutKontoNamn), kind);
                // Blank records at the end are no postings; a file of blank
                // records holds none.
                RecCount = Data.lastDated();
                examined = RecCount;
                // With no dated posting the fields stay empty, so yearList below gets blanks and
                // returns no years.
                if (RecCount > 0) {
                    // A posting an older version dated on a day its month
                    // lacks is shown on the month's last day, where the
                    // listing counts it.
                    const output::DateParts first =
                        output::DateParts::of(Data.datum(1)).withinMonth();
                    const output::DateParts last =
                        output::DateParts::of(Data.datum(RecCount)).withinMonth();
                    PeriodStartYear = first.year;
                    PeriodStartMonth = first.month;
                    PeriodStartDay = first.day;
                    PeriodStopYear = last.year;
                    PeriodStopMonth = last.month;
                    PeriodStopDay = last.day;
                }
                // The initial range is the whole file, records 1..RecCount.
                StopRec = RecCount;
                List1->addItems(output::yearList(PeriodStartYear, PeriodStopYear));
            }
            showPeriod();
            // The accepted dates, which Datum_Jmf restores when it refuses a change, start as the
            // file's own first and last dates. Both are empty for an account without postings.
            FileFirstDate = AcceptedStartDate = PeriodStartYear + PeriodStartMonth + PeriodStartDay;
            FileLastDate = AcceptedStopDate = PeriodStopYear + PeriodStopMonth + PeriodStopDay;
            Label14->show();
            Label14->setText(output::periodLabelText(true));
        },
        [&] {
            // Reports the values at the moment of failure. examined tells a failed load (0) from a
            // failure after the postings were counted.
            ErrorContext c(QStringLiteral("InitDatum"), {},
                           {QStringLiteral("Bokföringsval: ") + OutKontoSlag,
                            QStringLiteral("Kontonamn: ") + OutKontoNamn,
                            QStringLiteral("Antal record i filen: ") + num(RecCount),
                            QStringLiteral("Senaste sökrecord i filen: ") + num(examined),
                            QStringLiteral("Startår: ") + PeriodStartYear,
                            QStringLiteral("Inledande post: ") + num(StartRec)});
            c.messageSuffix =
                QStringLiteral(" i Utskriftsformulär vid hämtning av tidsbestämd fildel.");
            return c;
        },
        QStringLiteral(
            "Fel i rutinen InitDatum Utskriftsformulär vid filhämtning per tidsperiod."));
}

void UtskrStatForm::openList(int labelNr) {
    // The dates of no account are not changed.
    if (OutKontoNamn.isEmpty() || RecCount < 1)
        return;
    // The x position of each label's list, in twips; every list opens at y 610, under the labels.
    static const PopUp places[] = {{7, 5385},  {8, 7185}, {11, 6030},
                                   {12, 7845}, {9, 6445}, {10, 8260}};
    // Labels 7 and 8 are years, 11 and 12 months, and 9 and 10 days.
    QListWidget* list = labelNr == 7 || labelNr == 8     ? List1
                        : labelNr == 11 || labelNr == 12 ? List2
                                                         : List3;
    // Only one list shows at a time.
    hideLists();
    // Kept so that listChosen knows which date the chosen value belongs to.
    PeriodLabelNr = labelNr;
    if (list == List2) {
        List2->clear();
        List2->addItems(output::monthList());
    } else if (list == List3) {
        List3->clear();
        // The day list follows the year and month already set for the same date, so it has 28 to
        // 31 entries.
        List3->addItems(labelNr == 9 ? output::dayList(PeriodStartYear, PeriodStartMonth)
                                     : output::dayList(PeriodStopYear, PeriodStopMonth));
    }
    for (const PopUp& p : places)
        if (p.labelNr == labelNr)
            list->move(twips(p.left), twips(610));
    // With no current row, only a real choice gives listChosen a row to read.
    list->setCurrentRow(-1);
    list->show();
    list->raise();
    list->setFocus();
}

void UtskrStatForm::Label7_Click() {
    openList(7);
}
void UtskrStatForm::Label8_Click() {
    openList(8);
}
void UtskrStatForm::Label11_Click() {
    openList(11);
}
void UtskrStatForm::Label12_Click() {
    openList(12);
}
void UtskrStatForm::Label9_Click() {
    openList(9);
}
void UtskrStatForm::Label10_Click() {
    openList(10);
}

// Closes any open list without changing a date; a mouse-up on the form does this too.
void UtskrStatForm::hideLists() {
    for (QListWidget* l : {List1, List2, List3})
        l->hide();
}

void UtskrStatForm::Form_MouseUp() {
    hideLists();
}

void UtskrStatForm::listChosen(QListWidget* list) {
    // A hidden list or no current row is no choice. itemClicked and itemActivated may both arrive
    // for one choice, and the second then finds the list hidden.
    if (list->currentRow() < 0 || list->isHidden())
        return;
    const QString value = list->currentItem()->text();
    list->hide();
    const int nr = PeriodLabelNr;
    // The value is stored only when the list matches the label that opened it.
    if (list == List1 && (nr == 7 || nr == 8))
        (nr == 7 ? PeriodStartYear : PeriodStopYear) = value;
    else if (list == List2 && (nr == 11 || nr == 12))
        (nr == 11 ? PeriodStartMonth : PeriodStopMonth) = value;
    else if (list == List3 && (nr == 9 || nr == 10))
        (nr == 9 ? PeriodStartDay : PeriodStopDay) = value;
    // A new year or month keeps the day within its month: the period then
    // covers exactly the days the labels show.
    PeriodStartDay =
        output::DateParts{PeriodStartYear, PeriodStartMonth, PeriodStartDay}.withinMonth().day;
    PeriodStopDay =
        output::DateParts{PeriodStopYear, PeriodStopMonth, PeriodStopDay}.withinMonth().day;
    showPeriod();
    // Datum_Jmf checks the new period and reverts it if the start lies after the stop.
    Datum_Jmf();
}

void UtskrStatForm::List1_MouseUp() {
    listChosen(List1);
}
void UtskrStatForm::List2_MouseUp() {
    listChosen(List2);
}
void UtskrStatForm::List3_MouseUp() {
    listChosen(List3);
}

// Checks the period the labels show. A start after the stop is refused and the last accepted dates
// come back. Otherwise the period is accepted, Label14 and the record range follow it, and a
// listing on the screen is redrawn.
void UtskrStatForm::Datum_Jmf() {
    const QString start = PeriodStartYear + PeriodStartMonth + PeriodStartDay;
    const QString stop = PeriodStopYear + PeriodStopMonth + PeriodStopDay;
    // Set inside the trapped lambda so that the warning opens after trapHandler returns.
    bool refused = false;
    const bool ok = output::trapHandler(
        [&] {
            // A part that is no number fails in startAfterStop and ends in the error report.
            if (output::startAfterStop(start, stop)) {
                refused = true;
                return;
            }
            AcceptedStartDate = start;
            AcceptedStopDate = stop;
            Label14->setText(output::periodLabelText(
                output::coversWholeFile(start, stop, FileFirstDate, FileLastDate)));
            // A period holding no posting gives StartRec > StopRec here.
            const output::PeriodRange r =
                output::periodRange(Data, RecCount, output::DateParts::ofCompact(start),
                                    output::DateParts::ofCompact(stop));
            StartRec = r.startRec;
            StopRec = r.stopRec;
            // The listing starts from the period's first record.
            TopRec = StartRec;
        },
        [&] {
            ErrorContext c(QStringLiteral("Datum_Jmf"), {},
                           {QStringLiteral("Startdatum: ") + start,
                            QStringLiteral("Stoppdatum: ") + stop,
                            QStringLiteral("Antal record i filen B-mall: ") + num(RecCount),
                            QStringLiteral("Senaste sökrecord i filen: ") + num(StopRec),
                            QStringLiteral("Aktuellt Bokföringsval: ") + OutKontoSlag,
                            QStringLiteral("Aktuell startpunkt: ") + num(StartRec),
                            QStringLiteral("Aktuell stopp-punkt: ") + num(StopRec),
                            QStringLiteral("Växel CH5: ") + num(StatMode)});
            c.messageSuffix =
                QStringLiteral(" i Utskriftsformulär vid försök att sätta tidsperiod.");
            return c;
        },
        QStringLiteral("Fel i rutinen Datum_Jmf i Utskriftsformulär vid sättning tidsperiod"));
    if (refused) {
        platform::messages().show(QStringLiteral("Startdatum får inte vara > Slutdatum !\n\n"
                                                 " Datumändringen återtas !"),
                                  platform::Buttons::Ok, platform::Icon::Warning,
                                  QStringLiteral("Felaktig datumsättning för tidsperiod"));
        // The labels go back to the last accepted period, so the fields and the accepted dates
        // agree again.
        const output::DateParts a = output::DateParts::ofCompact(AcceptedStartDate);
        const output::DateParts b = output::DateParts::ofCompact(AcceptedStopDate);
        PeriodStartYear = a.year;
        PeriodStartMonth = a.month;
        PeriodStartDay = a.day;
        PeriodStopYear = b.year;
        PeriodStopMonth = b.month;
        PeriodStopDay = b.day;
        showPeriod();
        return;
    }
    // A failure has already been reported, so nothing is redrawn.
    if (!ok)
        return;
    // In statistics mode the ledger table is never redrawn here.
    if (StatMode == 1) {
        // Only a statistics result standing on the screen follows the period
        // at once; a file or the printer waits for "Utskrift".
        if (StatOnScreen && Option1->isChecked() && !StatTransNamn.isEmpty()) {
            OutputLevel.clear();
            Trans_Stat();
        }
        return;
    }
    // A ledger table on the screen shows the new period at once.
    if (!Frame1->isHidden() && OutputLevel.startsWith(QLatin1String("Pr_")) &&
        OutputLevel != QLatin1String("Pr_7"))
        UtskrLevel();
}

// Recomputes the record range for the dates already in the fields, without checking them or
// redrawing anything. An unknown kind or no postings gives the empty range 1..0.
void UtskrStatForm::Datum_Reset() {
    const output::DateParts start{PeriodStartYear, PeriodStartMonth, PeriodStartDay};
    const output::DateParts stop{PeriodStopYear, PeriodStopMonth, PeriodStopDay};
    output::trapHandler(
        [&] {
            output::Kind kind;
            if (ledger::kindOf(OutKontoSlag, kind) && RecCount > 0) {
                const output::PeriodRange r = output::periodRange(Data, RecCount, start, stop);
                StartRec = r.startRec;
                StopRec = r.stopRec;
            } else {
                StartRec = 1;
                StopRec = 0;
            }
            TopRec = StartRec;
        },
        [&] {
            ErrorContext c(QStringLiteral("Datum_Reset"), {},
                           {QStringLiteral("Startdatum: ") + QString::fromLatin1(start.datum()),
                            QStringLiteral("EndDatum: ") + QString::fromLatin1(stop.datum()),
                            QStringLiteral("Bokföringsval: ") + OutKontoSlag,
                            QStringLiteral("Senaste sökrecord: ") + num(StartRec),
                            QStringLiteral("Sista record i filen: ") + num(RecCount)});
            c.messageSuffix = QStringLiteral(" vid uppdatering av start- och end i tidsperiod.");
            return c;
        },
        QStringLiteral("Fel i rutinen Datum_Reset vid vid uppdat start- och end tidsperiod"));
}

} // namespace fyn
