// The desktop tool as a station of a line, against a real server of its own (paused and
// resumed here, so that no other suite's server goes away): numbers taken on the line's book
// by two stations at once never meet, the book window shows the line's lists and when the
// line is away, the history window lists the line's records with their stations and marks
// what still waits, and the dialog «База линии» refuses what cannot be used and saves the
// rest. With TALLOWICK_LINE_SCREENSHOTS naming a folder, the book and history windows on a
// line are saved there as pictures.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <set>

#include "gui/history_window.h"
#include "gui/line_dialog.h"
#include "gui/program.h"
#include "initforms/memory_serial_store.h"
#include "line/line.h"
#include "platform/settings.h"
#include "support/pg_cluster.h"
#include "window_testing.h"

namespace gui = tallowick::gui;
namespace line = tallowick::line;
namespace pg = tallowick::test;
using gui::testing::find;
using gui::testing::items;
using gui::testing::RecordingDialogs;

namespace {

constexpr const char* kType = "ЕД800";

QStringList numbers(int from, int to) {
  QStringList out;
  for (int n = from; n <= to; ++n)
    out << QStringLiteral("ЕД800%1").arg(n, 5, 10, QLatin1Char('0'));
  return out;
}

// The desktop tool as the station `name` of the line, its history in a file of the
// station's own, the built-in printer on its port "sim".
struct Desk {
  Desk(const std::string& database, const std::string& name, int block, const QString& folder)
      : history(folder + "/" + QString::fromStdString(name) + ".sqlite3") {
    gui::ProgramOptions options;
    options.store = std::make_unique<tallowick::MemorySerialStore>();
    options.simulatedModel = "";
    options.programPath = "/opt/tallowick/tallowick";
    options.dialogs = &dialogs;
    options.clock = &printerClock;
    options.endProgram = [] {};
    options.platformPorts = [] { return std::vector<std::string>{}; };
    options.historyFile = std::filesystem::path(QFile::encodeName(history).toStdString());
    options.line = {database, name, block};
    program = std::make_unique<gui::Program>(std::move(options));
  }

  gui::TForm3& form3() { return program->form3(); }
  gui::TForm1& form1() { return program->form1(); }
  // TForm3 shown, then the main window as after "Продолжить", connected to its printer.
  void open() {
    program->start();
    program->form1().show();
    find<QPushButton>(&form1(), "Button2")->click();
  }
  // An initialisation of the number at `index` of ComboBox5; the number TForm4 asked about,
  // empty when there was none.
  QString initialise(int index) {
    find<QTabWidget>(&form1(), "PageControl1")->setCurrentIndex(0);
    find<QComboBox>(&form1(), "ComboBox5")->setCurrentIndex(index);
    QString confirmed;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (program->form2().isVisible()) {
        printerClock.advance(std::chrono::seconds(10));
        find<QPushButton>(&program->form2(), "Button2")->click();
      } else if (program->form4().isVisible()) {
        confirmed = find<QLabel>(&program->form4(), "Label2")->text();
        find<QPushButton>(&program->form4(), "Button2")->click();
      }
    });
    answer.start(0);
    find<QPushButton>(&form1(), "Button9")->click();
    answer.stop();
    return confirmed;
  }
  // A test run without pause, fiscal receipts and Z-report.
  void shortRun() {
    find<QTabWidget>(&form1(), "PageControl1")->setCurrentIndex(1);
    find<QLineEdit>(&form1(), "Edit1")->setText("0");
    find<QCheckBox>(&form1(), "CheckBox1")->setChecked(true);
    find<QPushButton>(&form1(), "Button3")->click();
  }

  QString history;
  tallowick::VirtualClock printerClock;
  RecordingDialogs dialogs;
  std::unique_ptr<gui::Program> program;
};

void saveScreenshot(QWidget& window, const char* name) {
  const QByteArray folder = qgetenv("TALLOWICK_LINE_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(200);  // the window drawn by the display server
  QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + "/" + name));
}

}  // namespace

class LineWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(scratch_.isValid());
    // Nothing here reaches the user's own history, book or settings.
    qputenv("TALLOWICK_HISTORY", scratch_.filePath("history.sqlite3").toUtf8());
    qputenv("TALLOWICK_SETTINGS", scratch_.filePath("settings.json").toUtf8());
    std::string why;
    cluster_ = pg::PgCluster::start(why);
    QVERIFY2(cluster_, why.c_str());
  }

  // A database of its own for each case, with the line's schema, its roles, and the
  // numbers ЕД80000001..ЕД80000020 in its book.
  void init() {
    // The stations' histories of one case only: nothing waits from another case's line.
    caseFolder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(caseFolder_->isValid());
    std::string why;
    database_ = std::make_unique<pg::PgDatabase>(cluster_->server(), why);
    QVERIFY2(database_->ready(), why.c_str());
    auto owner = line::Connection::openForInitialise(database_->conninfo(pg::kPgOwner));
    QVERIFY2(owner, owner ? "" : owner.error().message.c_str());
    QVERIFY(line::initialise(*owner.value()));
    QVERIFY2(database_->grantLineRoles(why), why.c_str());
    auto admin = line::Connection::open(database_->conninfo(pg::kPgAdmin));
    QVERIFY(admin);
    QVERIFY(line::Book(*admin.value()).addRange(kType, 1, 20));
  }
  void cleanup() {
    database_.reset();
    caseFolder_.reset();
  }

  void twoStationsNeverWriteOneNumber_data() {
    QTest::addColumn<int>("pickB");
    QTest::addColumn<QString>("numberA");
    QTest::addColumn<QString>("numberB");  // empty: refused, the printer heard nothing
    // Both lists were read before either took a number: the second station asking for the
    // number the first has just taken is refused.
    QTest::newRow("the same number") << 0 << "ЕД80000001"
                                     << "";
    QTest::newRow("the next one") << 1 << "ЕД80000001"
                                  << "ЕД80000002";
  }
  void twoStationsNeverWriteOneNumber() {
    QFETCH(int, pickB);
    QFETCH(QString, numberA);
    QFETCH(QString, numberB);
    Desk a(conninfo(1), "desk-1", 0, folder());
    Desk b(conninfo(2), "desk-2", 0, folder());
    a.open();
    b.open();
    QCOMPARE(items(find<QComboBox>(&b.form1(), "ComboBox5")), numbers(1, 20));
    QCOMPARE(a.initialise(0), numberA);
    QCOMPARE(b.initialise(pickB), numberB);
    if (numberB.isEmpty()) {
      QVERIFY2(b.dialogs.boxes.size() == 1, qPrintable(b.dialogs.boxes.join('|')));
      QVERIFY(find<QPlainTextEdit>(&b.form1(), "Memo1")
                  ->toPlainText()
                  .contains("Шаг 2. Заводской номер не установлен!"));
    }
    // On the line each number is used by the one station that wrote it.
    QCOMPARE(stateOf(numberA), QStringLiteral("used desk-1"));
    if (!numberB.isEmpty()) QCOMPARE(stateOf(numberB), QStringLiteral("used desk-2"));
    QCOMPARE(lineValue("SELECT count(*) FROM tallowick.serial_number WHERE state = 'used'"),
             QString::number(numberB.isEmpty() ? 1 : 2));

    // A third station's lists start after them.
    Desk c(conninfo(3), "desk-3", 0, folder());
    c.open();
    QCOMPARE(items(find<QComboBox>(&c.form1(), "ComboBox5")).first(),
             numberB.isEmpty() ? "ЕД80000002" : "ЕД80000003");
  }

  void bookWindowShowsTheLineAndWhenItIsAway() {
    // Each station's block kept up, one after the other: three numbers each.
    Desk a(conninfo(1), "desk-1", 3, folder());
    QVERIFY(a.program->station()->sync());
    Desk b(conninfo(2), "desk-2", 3, folder());
    QVERIFY(b.program->station()->sync());
    a.open();
    QCOMPARE(a.initialise(0), QStringLiteral("ЕД80000001"));
    QVERIFY(a.program->station()->sync());
    a.form3().showBook();
    gui::TForm3& w = a.form3();
    // The first station's block (2, 3 and, after the second's 4..6, 7) and the free ones;
    // never another station's.
    const QStringList block = numbers(2, 3) + numbers(7, 7);
    QCOMPARE(items(find<QListWidget>(&w, "ListBox1")), block + numbers(8, 20));
    QCOMPARE(items(find<QListWidget>(&w, "ListBox2")), QStringList{"ЕД80000001"});
    auto* state = find<QLabel>(&w, "LineLabel");
    QVERIFY2(state->text().contains("доступна, соединение зашифровано"), qPrintable(state->text()));
    // The station's own book is not what the line gives: its controls are off, and say why.
    for (const char* name : {"ComboBox1", "MaskEdit1", "MaskEdit2", "Button8", "Button1", "Button2",
                             "Button3", "Button4", "Button5", "Button9"}) {
      QWidget* control = find<QWidget>(&w, name);
      QVERIFY2(!control->isEnabled(), name);
      QVERIFY2(control->toolTip().contains("tallowick-cli book"), name);
    }
    QVERIFY(find<QPushButton>(&w, "Button6")->isEnabled());
    QVERIFY(find<QPushButton>(&w, "LineButton")->isEnabled());
    saveScreenshot(w, "line-book.png");

    // The server away: the window says so and shows what the station may still give.
    std::string why;
    QVERIFY2(cluster_->pause(why), why.c_str());
    w.showBook();
    const QString away = state->text();
    const bool resumed = cluster_->resume(why);
    QVERIFY2(away.contains("недоступна") && away.contains("из запаса станции"), qPrintable(away));
    QCOMPARE(items(find<QListWidget>(&w, "ListBox1")), block);
    QVERIFY(items(find<QListWidget>(&w, "ListBox2")).isEmpty());
    // The main window's line, shown anew every two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(&a.form1(), "LineLabel")->text().contains("недоступна"),
                             5000);
    QVERIFY2(resumed, why.c_str());
    w.showBook();
    QVERIFY2(!state->text().contains("недоступна"), qPrintable(state->text()));
  }

  void historyWindowListsTheLineWithStationsAndWhatWaits() {
    Desk a(conninfo(1), "desk-1", 0, folder());
    Desk b(conninfo(2), "desk-2", 0, folder());
    // The first station forwards nothing: its record waits in its outbox.
    a.program->station()->stopWorker();
    a.open();
    b.open();
    b.shortRun();
    QVERIFY(b.program->station()->sync());
    a.shortRun();
    QCOMPARE(a.dialogs.boxes, QStringList{"Успешно!"});

    find<QPushButton>(&a.form1(), "Button18")->click();
    gui::HistoryWindow* w = a.form1().historyWindow();
    QVERIFY(w && w->isVisible());
    auto* list = find<QTableWidget>(w, "RecordList");
    QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Станция"));
    QCOMPARE(list->rowCount(), 2);
    // Newest first: the first station's waiting run, marked, then the second's on the line.
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("desk-1"));
    QVERIFY(list->item(0, 0)->text().endsWith(" *"));
    QCOMPARE(list->item(1, 1)->text(), QStringLiteral("desk-2"));
    QVERIFY(!list->item(1, 0)->text().contains('*'));
    QCOMPARE(list->item(1, 2)->text(), QStringLiteral("Тест РРО"));
    const QString status = find<QLabel>(w, "StatusLabel")->text();
    QVERIFY2(status.contains("Записей: 2.") && status.contains("еще не на линии"),
             qPrintable(status));
    // The waiting record's log opens as any other's.
    w->LogButtonClick();
    QVERIFY(w->logWindow());
    w->logWindow()->close();
    // The account the test runs as stays out of the picture.
    list->setColumnHidden(list->columnCount() - 1, true);
    saveScreenshot(*w, "line-history.png");
  }

  void lineDialogRefusesWhatCannotBeUsedAndSavesTheRest_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("said");  // empty: saved
    QTest::newRow("a password in a URI") << "postgresql://station7:secret@line-server/tallowick"
                                         << ""
                                         << ""
                                         << "не принято";
    QTest::newRow("a password as a keyword") << "host=line-server password=secret dbname=tallowick"
                                             << ""
                                             << ""
                                             << "не принято";
    QTest::newRow("not a connection") << "host=line-server dbname"
                                      << ""
                                      << ""
                                      << "не принято";
    QTest::newRow("a station that is no name") << "service=tallowick"
                                               << "desk\t7"
                                               << ""
                                               << "Имя станции не годится";
    QTest::newRow("a block that is no number") << "service=tallowick"
                                               << ""
                                               << "lots"
                                               << "от 0 до";
    QTest::newRow("a block too large") << ""
                                       << ""
                                       << "1001"
                                       << "от 0 до";
    QTest::newRow("a line") << "postgresql://station7@line-server/tallowick"
                            << "desk-7"
                            << "30"
                            << "";
    QTest::newRow("alone again") << ""
                                 << ""
                                 << ""
                                 << "";
  }
  void lineDialogRefusesWhatCannotBeUsedAndSavesTheRest() {
    QFETCH(QString, database);
    QFETCH(QString, station);
    QFETCH(QString, block);
    QFETCH(QString, said);
    const QString file = scratch_.filePath("settings.json");
    QFile::remove(file);
    auto settings = tallowick::computerSettings();
    QVERIFY(settings->set(tallowick::setting::kDatabase, "service=before"));
    const QByteArray before = contents(file);

    Desk d("", "desk-7", 0, folder());  // alone: the dialog is there all the same
    // Alone, the windows are as they always were: no line's state, the book's controls on.
    QVERIFY(!d.form3().findChild<QLabel*>("LineLabel"));
    QVERIFY(!d.form1().findChild<QLabel*>("LineLabel"));
    QVERIFY(find<QComboBox>(&d.form3(), "ComboBox1")->isEnabled());
    find<QPushButton>(&d.form3(), "LineButton")->click();
    gui::LineDialog* dialog = d.form3().lineDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("База линии"));
    QCOMPARE(find<QLineEdit>(dialog, "DatabaseEdit")->text(), QStringLiteral("service=before"));
    find<QLineEdit>(dialog, "DatabaseEdit")->setText(database);
    find<QLineEdit>(dialog, "StationEdit")->setText(station);
    find<QLineEdit>(dialog, "BlockEdit")->setText(block);
    find<QPushButton>(dialog, "SaveButton")->click();
    const QString message = find<QLabel>(dialog, "MessageLabel")->text();
    QVERIFY(!message.contains("secret"));
    if (!said.isEmpty()) {
      QVERIFY2(message.contains(said), qPrintable(message));
      QCOMPARE(contents(file), before);  // nothing saved
      return;
    }
    QCOMPARE(message, QString::fromUtf8(gui::LineDialog::kSaved));
    const auto value = [&](std::string_view name) {
      return QString::fromStdString(settings->get(name).value().value_or(""));
    };
    QCOMPARE(value(tallowick::setting::kDatabase), database);
    QCOMPARE(value(tallowick::setting::kStation), station);
    QCOMPARE(value(tallowick::setting::kBlockSize), block);
  }

  void lineDialogLeavesADamagedSettingsFileAlone() {
    const QString file = scratch_.filePath("settings.json");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{\"database\": ");
    f.close();
    Desk d("", "desk-7", 0, folder());
    find<QPushButton>(&d.form3(), "LineButton")->click();
    gui::LineDialog* dialog = d.form3().lineDialog();
    auto* message = find<QLabel>(dialog, "MessageLabel");
    QVERIFY2(message->text().contains("повреждён"), qPrintable(message->text()));
    find<QLineEdit>(dialog, "DatabaseEdit")->setText("service=tallowick");
    find<QPushButton>(dialog, "SaveButton")->click();
    QVERIFY2(message->text().contains("повреждён"), qPrintable(message->text()));
    QCOMPARE(contents(file), QByteArray("{\"database\": "));
    QFile::remove(file);
  }

  void cleanupTestCase() { cluster_.reset(); }

 private:
  QString folder() const { return caseFolder_->path(); }
  std::string conninfo(int station) const { return database_->conninfo(pg::pgStation(station)); }
  QString lineValue(const std::string& sql) {
    auto owner = line::Connection::openForInitialise(database_->conninfo(pg::kPgOwner));
    if (!owner) return "(" + QString::fromStdString(owner.error().message) + ")";
    auto rows = owner.value()->query(sql);
    if (!rows || rows.value().size() == 0) return {};
    return QString::fromStdString(rows.value().text(0, 0));
  }
  QString stateOf(const QString& number) {
    return lineValue(
        "SELECT state || ' ' || coalesce(station, '') FROM tallowick.serial_number WHERE "
        "number = '" +
        number.toStdString() + "'");
  }
  static QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir scratch_;
  std::unique_ptr<QTemporaryDir> caseFolder_;
  std::unique_ptr<pg::PgCluster> cluster_;
  std::unique_ptr<pg::PgDatabase> database_;
};

QTEST_MAIN(LineWindowTest)
#include "line_window_test.moc"
