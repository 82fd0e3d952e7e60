// SPDX-License-Identifier: GPL-3.0-or-later
// The notice screen TFAtencion and the confirmation screen TFMensajes: their exact texts, one
// panel at a time, the rows they show, and the answers they give through the dialogs.
#include "app/ui/TFAtencion.h"
#include "app/ui/TFMensajes.h"
#include "common/ui/QtDialogs.h"
#include "fixtures/TestDatabase.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using ports::Confirmation;
using ports::Notice;

namespace {

// Every panel of TFAtencion that the tests watch. GBPadron, the party group, is expected to show
// only together with MPadron_NoEliminar.
const QStringList kNoticePanels = {"MCuit_Invalido",
                                   "MContribuyente_Repetido",
                                   "MPadron_NoEliminar",
                                   "MParte_Repetida",
                                   "MDeclaracion_Repetida",
                                   "MElimDeclaracion",
                                   "MMontoCuentaSuperior",
                                   "MDiscoFull",
                                   "GBPadron"};
const QStringList kConfirmPanels = {"Panel2", "Panel4", "Panel5"};

// The shared screens over a small database, as the program wires them.
struct Screens {
    fixtures::TestModule m;
    common::QtDialogs dialogs;
    app::TFAtencion atencion;
    app::TFMensajes mensajes;
    store::TDModulo* dm = nullptr;

    // The rows are loaded before create(), so the module opens over them. Operation 40's scratch
    // party row points at party 2. The declaration's Anticipo 7 matches month 7, "Julio", in
    // TMeses.
    Screens() {
        m.db.load("TAgentes", "Agente_id,Razon_social\n1,REGISTRO SECCIONAL\n");
        m.db.load("TMeses", "Nro_mes,Mes\n1,Enero\n7,Julio\n");
        m.db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                                "1,ZAPATERIA QUIMERA,C,20123456786\n2,PEREZ JUAN,D,12345678\n");
        m.db.load("TDecl_juradas", "Agente_id,Anio,Anticipo,Rectificativa\n1,2023,7,0\n");
        m.db.load("TOperaciones_temp", "Operacion_id,Agente_id\n40,1\n");
        m.db.load("TIntervinientes_temp", "Operacion_id,Retenido_id\n40,2\n");
        dm = &m.create();
        atencion.bind(*dm);
        mensajes.bind(*dm);
        // After this, dialogs.notice and dialogs.confirm show these two screens modally.
        dialogs.setScreens(atencion, mensajes);
    }
};

// What a handler saw while the screen was shown.
struct Seen {
    QString caption;
    QStringList visible;
    QStringList lines;
    // This is true only when BitBtn1 is both enabled and visible, so a hidden accept button counts
    // as unusable.
    bool acceptEnabled = false;
};

// Runs inside a modal handler while the screen is up. It records the caption, which of `panels`
// are visible and the lines of the shown panel. When messageName is given, the lines come from
// that named child of the panel instead, as with the confirmation panels' "Memo".
Seen look(QWidget& w, const QStringList& panels, const QString& shownPanel,
          const QString& messageName) {
    Seen s;
    s.caption = w.windowTitle();
    s.visible = fixtures::visibleOf(w, panels);
    auto& panel = fixtures::control<QWidget>(w, shownPanel);
    s.lines = fixtures::linesOf(
        messageName.isEmpty() ? panel : fixtures::control<QWidget>(panel, messageName));
    s.acceptEnabled = fixtures::control<QPushButton>(w, "BitBtn1").isEnabled() &&
                      fixtures::control<QPushButton>(w, "BitBtn1").isVisible();
    return s;
}

TEST(TFAtencion, EachNoticeShowsItsOwnExactLinesAlone) {
    struct Case {
        Notice which;
        QStringList lines;
    };
    const Case cases[] = {
        {Notice::MCuit_Invalido, {"", "Número de C.U.I.T. Inválido.", "", "Verifique Por Favor."}},
        {Notice::MContribuyente_Repetido,
         {"", "Ya Existe en la Base de Datos el Contribuyente con ",
          "el mismo Tipo y Número de Documento", "", "Por Favor Verifique los Datos Ingresados."}},
        {Notice::MPadron_NoEliminar,
         {"", "No es Posible Eliminar al Siguiente ", "Contribuyente sin Antes Borrar todas sus ",
          "Operaciones de la Base de Datos."}},
        {Notice::MParte_Repetida,
         {"", "No es Posible Incorporar Nuevamente", "", "a este Integrante como Parte"}},
        {Notice::MDeclaracion_Repetida,
         {"", "La Declaración Jurada Mensual que Desea ",
          "Incorporar ya se Encuentra en la Base de Datos.", "", "Verifique Por Favor."}},
        {Notice::MElimDeclaracion,
         {"", "No es Posible Eliminar la Declaración", "sin Antes Borrar todas sus ",
          "Operaciones de la Base de Datos."}},
        {Notice::MMontoCuentaSuperior,
         {"", "El Monto ingresado no debe ser superior", "", "al Total Retenido."}},
        {Notice::MDiscoFull,
         {"", "El Diskette no se encuentra en", "", "condiciones de almacenar", "",
          "la información solicitada."}},
    };
    Screens s;
    // Nothing may be visible before the first notice, so every visible panel below comes from that
    // notice.
    EXPECT_EQ(fixtures::visibleOf(s.atencion, kNoticePanels), QStringList());
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(ports::noticeName(c.which));
        SCOPED_TRACE(name.toStdString());
        Seen seen;
        // Each case gets its own driver with a single handler. The handler runs while the notice
        // is modal, records what it saw and accepts, which lets notice() return.
        fixtures::ModalDriver modals;
        modals.then([&](QWidget& w) {
            seen = look(w, kNoticePanels, name, {});
            fixtures::click(w, "BitBtn1");
        });
        s.dialogs.notice(c.which);
        EXPECT_EQ(seen.caption, "VREL - Atención");
        EXPECT_EQ(seen.lines, c.lines);
        QStringList expectedVisible{name};
        // Only this notice brings the party group along with its own panel.
        if (c.which == Notice::MPadron_NoEliminar) expectedVisible << "GBPadron";
        EXPECT_EQ(seen.visible, expectedVisible);
        EXPECT_TRUE(seen.acceptEnabled);
        // Hidden again for the next caller.
        EXPECT_EQ(fixtures::visibleOf(s.atencion, kNoticePanels), QStringList());
        EXPECT_FALSE(s.atencion.isVisible());
    }
}

TEST(TFAtencion, TheRefusedPartyShowsWithItsNotice) {
    Screens s;
    // Puts TRetenidos on row 2, so the group's fields show that row.
    ASSERT_TRUE(s.dm->TRetenidos->locate("Retenido_id", store::Value(2)));
    QString name, number;
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        auto& group = fixtures::control<QGroupBox>(w, "GBPadron");
        name = fixtures::control<QLineEdit>(group, "Razon_social").text();
        number = fixtures::control<QLineEdit>(group, "Cuit_doc").text();
        w.close(); // closing the notice is the same as accepting it
    });
    s.dialogs.notice(Notice::MPadron_NoEliminar);
    EXPECT_EQ(name, "PEREZ JUAN");
    EXPECT_EQ(number, "12345678");
    EXPECT_EQ(fixtures::visibleOf(s.atencion, kNoticePanels), QStringList());
}

TEST(TFMensajes, EachPanelShowsItsLinesAndTheRowAboutToGo) {
    struct Case {
        Confirmation which;
        QStringList lines;
        std::vector<std::pair<QString, QString>> fields;
    };
    const Case cases[] = {
        {Confirmation::Panel2,
         {"", "Se Procederá a Eliminar al Siguiente ", "", "Contribuyente del Padrón de Retenidos.",
          ""},
         {{"Razon_social", "ZAPATERIA QUIMERA"}, {"Cuit_doc", "20123456786"}}},
        {Confirmation::Panel4,
         {"", "Se Procederá a Eliminar el Siguiente ", "", "Anticipo", ""},
         {{"Anio", "2023"}, {"Anticipo", "7"}, {"Mes_look", "Julio"}, {"Rectificativa", "0"}}},
        // The party being removed from the operation being entered: the scratch row.
        {Confirmation::Panel5,
         {"", "Se Procederá a Eliminar la Siguiente ", "", "Parte Interviniente", ""},
         {{"Razon_social", "PEREZ JUAN"}, {"tipo_doc_look", "D"}, {"Cuit_doc", "12345678"}}},
    };
    Screens s;
    // Row 1 is current for Panel2. Panel5 is expected to show party 2, PEREZ JUAN, anyway, which
    // shows that it reads operation 40's scratch row and not this cursor.
    ASSERT_TRUE(s.dm->TRetenidos->locate("Retenido_id", store::Value(1)));
    EXPECT_EQ(fixtures::visibleOf(s.mensajes, kConfirmPanels), QStringList());
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(ports::confirmationName(c.which));
        SCOPED_TRACE(name.toStdString());
        Seen seen;
        std::vector<std::pair<QString, QString>> fields;
        fixtures::ModalDriver modals;
        modals.then([&](QWidget& w) {
            seen = look(w, kConfirmPanels, name, "Memo");
            auto& panel = fixtures::control<QFrame>(w, name);
            for (const auto& [field, value] : c.fields)
                fields.emplace_back(field, fixtures::control<QLineEdit>(panel, field).text());
            EXPECT_EQ(fixtures::control<QPushButton>(w, "BitBtn2").text(), "&Cancelar");
            fixtures::click(w, "BitBtn1");
        });
        // BitBtn1 is the accept button, so confirm() must return true here.
        EXPECT_TRUE(s.dialogs.confirm(c.which));
        EXPECT_EQ(seen.caption, "VREL - Atención");
        EXPECT_EQ(seen.lines, c.lines);
        EXPECT_EQ(seen.visible, QStringList{name});
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(fixtures::visibleOf(s.mensajes, kConfirmPanels), QStringList());
    }
}

// The three handlers are used in order, one per confirm() call: Cancel gives false, closing the
// window gives false, and only accept gives true.
TEST(TFMensajes, CancelAndClosingTheWindowBothRefuse) {
    Screens s;
    fixtures::ModalDriver modals;
    modals.then([](QWidget& w) { fixtures::click(w, "BitBtn2"); });
    modals.then([](QWidget& w) { w.close(); });
    modals.then([](QWidget& w) { fixtures::click(w, "BitBtn1"); });
    EXPECT_FALSE(s.dialogs.confirm(Confirmation::Panel2));
    EXPECT_FALSE(s.dialogs.confirm(Confirmation::Panel2));
    EXPECT_TRUE(s.dialogs.confirm(Confirmation::Panel2));
}

TEST(NoticeScreens, TwoInARowEachShowOnlyTheirOwnMessage) {
    Screens s;
    QStringList seen;
    fixtures::ModalDriver modals;
    // Each handler keeps its own copy of the panel list. It joins the visible names with '+', so
    // two panels shown at once would appear as one combined entry and fail the comparison.
    auto record = [&](const QStringList& panels) {
        return [&, panels](QWidget& w) {
            seen << fixtures::visibleOf(w, panels).join('+');
            fixtures::click(w, "BitBtn1");
        };
    };
    // Four handlers are queued for the four calls below, two over the notice panels and two over
    // the confirmation panels.
    modals.then(record(kNoticePanels)).then(record(kNoticePanels));
    modals.then(record(kConfirmPanels)).then(record(kConfirmPanels));
    s.dialogs.notice(Notice::MCuit_Invalido);
    s.dialogs.notice(Notice::MDeclaracion_Repetida);
    // A party removed from the operation being entered, then a register deletion.
    s.dialogs.confirm(Confirmation::Panel5);
    s.dialogs.confirm(Confirmation::Panel2);
    EXPECT_EQ(seen, QStringList({"MCuit_Invalido", "MDeclaracion_Repetida", "Panel5", "Panel2"}));
}

// The buttons' texts and tooltips, read without showing either screen.
TEST(NoticeScreens, ControlsCarryTheirHints) {
    Screens s;
    EXPECT_EQ(fixtures::control<QPushButton>(s.atencion, "BitBtn1").text(), "&Aceptar");
    EXPECT_EQ(fixtures::control<QPushButton>(s.atencion, "BitBtn1").toolTip(),
              "Acepta Información");
    EXPECT_EQ(fixtures::control<QPushButton>(s.mensajes, "BitBtn1").toolTip(),
              "Confirma Operación");
    EXPECT_EQ(fixtures::control<QPushButton>(s.mensajes, "BitBtn2").toolTip(), "Cancela Operación");
}

} // namespace
