#include "ports/Dialogs.h"
#include "store/Formats.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

class MessageBoxDialogs : public ports::Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Buttons buttons) override {
        QMessageBox box(QMessageBox::NoIcon, caption,
                        QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return Answer::Ok;
        }
    }
    void error(const QString& text) override {
        QMessageBox::critical(nullptr, QStringLiteral("Error"),
                              QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
    void beep() override { QApplication::beep(); }
    // Replaced by the notice and confirmation screens.
    void notice(ports::Notice which) override {
        error(QString::fromLatin1(ports::noticeName(which)));
    }
    bool confirm(ports::Confirmation which) override {
        return message(QStringLiteral("VREL - Atención"),
                       QString::fromLatin1(ports::confirmationName(which)),
                       Buttons::OkCancel) == Answer::Ok;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tramvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tramvel"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("sellos"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    for (const char* line : {"Agente de Recaudación e Información Sellos",
                             "Encargados de Registros Seccionales de la Propiedad ", "Automotor"}) {
        auto* label = new QLabel(QString::fromUtf8(line), central);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    window.setCentralWidget(central);

    MessageBoxDialogs dialogs;
    std::unique_ptr<store::TDModulo> dataModule;
    try {
        dataModule =
            std::make_unique<store::TDModulo>(dialogs, QCoreApplication::applicationDirPath());
    } catch (const store::EngineError& e) {
        dialogs.error(e.message());
    }
    window.resize(640, 400);
    window.show();
    return app.exec();
}
