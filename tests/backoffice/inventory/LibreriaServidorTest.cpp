// Two back-office clients storing drafts at once through the loopback
// server: the second's numbers are taken by the first's rows, which it has
// not committed yet; it is refused at once, says why, and keeps its draft.
#include "backoffice/inventory/LibreriaDocumentos.h"
#include "backoffice/inventory/UntLibreria.h"
#include "tests/backoffice/core/DosClientes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"

#include <QLineEdit>

using namespace datos;

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

class LibreriaDosClientes : public prueba::DosClientesBackroom {
protected:
    // One line of a capture: ARROZ-like, code 100.
    static void UnaLinea(TClientDataSet& lineas) {
        for (const char* campo : {"CODIGO", "SUBCODIGO", "CONSECUTIVO"})
            lineas.AddField(QLatin1String(campo), ftInteger);
        lineas.AddField(QStringLiteral("NOMBRE"), ftString, 60);
        lineas.AddField(QStringLiteral("CANTIDAD"), ftFloat);
        lineas.CreateDataSet();
        lineas.AppendRecord({100, 1, 1, QStringLiteral("ARROZ"), 2.0});
    }
};

TEST_F(LibreriaDosClientes, ElSegundoRecibeElRechazoYSuBorradorQueda) {
    QUORVI_REQUIERE_SERVIDOR();
    TClientDataSet lineas;
    UnaLinea(lineas);
    // The first client is storing its draft: its row is written, not committed.
    EXPECT_EQ(GrabarLibreria(pa_->Transaccion(), QStringLiteral("DEL UNO"), QStringLiteral("E"), lineas), 1);
    TFrmLibreria segundo(nullptr, *b_);
    bool abierto = false;
    QString nombre;
    prueba::EnModal([&](QWidget* w) {
        auto* d = qobject_cast<TFrmLibreria*>(w);
        ASSERT_NE(d, nullptr);
        d->EdtNombre()->setText(QStringLiteral("DEL DOS"));
        QTest::keyClick(d->EdtNombre(), Qt::Key_Return);
        abierto = d->isVisible();
        nombre = d->EdtNombre()->text();
        // Once the first has committed, the second stores on the next number.
        pa_->Confirmar();
        QTest::keyClick(d->EdtNombre(), Qt::Key_Return);
    });
    EXPECT_TRUE(segundo.EnviarLibreria(lineas, QStringLiteral("E")));
    EXPECT_TRUE(abierto);
    EXPECT_EQ(nombre, u"DEL DOS");
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeLibreriaSimultanea});
    fb::Query q(pb_->Base(), pb_->Transaccion(),
                QStringLiteral("SELECT CODIGO_LIB, NOMBRE_LIB FROM LIB_CAPTURA ORDER BY CODIGO_LIB"));
    QStringList filas;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        filas << q.FieldAt(0).AsString() + u'|' + q.FieldAt(1).AsString();
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1|DEL UNO"), QStringLiteral("2|DEL DOS")}));
}

}  // namespace
