// The catalog routines and the back office's own controls: dates and texts,
// the next code, the open-shift and negative-stock tests on a copy of the
// shared store, the start of an edit, a form's method by name, the combo's
// drawing and the label's entry events.
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "common/QvLabel.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

TEST(RutinasCartilla, TextosYFechas) {
    // The quotes belong to the returned text, and month and day carry no leading zero: 5 March
    // 2024 gives '2024-3-5' inside its quotes.
    EXPECT_EQ(FechaSQL(QDate(2025, 1, 1)), u"'2025-1-1'");
    EXPECT_EQ(FechaSQL(QDate(2024, 3, 5)), u"'2024-3-5'");
    EXPECT_EQ(FechaSQL(QDate(2024, 11, 25)), u"'2024-11-25'");

    // A capital is due at the start and after a full stop, with or without a space. A digit or the
    // accented Á does not use it up, so the A of "1A" and the R of "ÁRbol" stay capital. Outer
    // spaces survive around text, but a text of nothing but spaces comes back empty.
    const struct {
        const char16_t* texto;
        const char16_t* esperado;
    } oraciones[] = {{u"ENERO", u"Enero"}, {u"HOLA. ADIOS", u"Hola. Adios"}, {u"ÁRBOL", u"ÁRbol"}, {u"   ", u""},
                     {u"", u""},           {u" uno.dos ", u" Uno.Dos "},     {u"1A. b", u"1A. B"}};
    for (const auto& c : oraciones)
        EXPECT_EQ(TipoOracion(QString::fromUtf16(c.texto)), QString::fromUtf16(c.esperado))
            << QString::fromUtf16(c.texto).toStdString();

    // Month 13 is a valid period, shown as AJUSTES. The number must be positive, because zero and
    // below fall back to 1 January 1900 in the table that follows.
    const qint32 dia = CodificarFechaPeriodo(2023, 13, 5);
    ASSERT_GT(dia, 0);
    const struct {
        qint32 numero;
        // Width 2 prints the month's number. Other widths cut or pad its name: 3 gives AJU, 12
        // adds five spaces to the seven letters of AJUSTES, and 0 leaves the name as it is.
        qint16 ancho;
        const char16_t* esperado;
    } periodos[] = {{dia, 2, u"05/13/2023"},
                    {dia, 3, u"05/AJU/2023"},
                    {dia, 12, u"05/AJUSTES     /2023"},
                    {dia, 0, u"05/AJUSTES/2023"},
                    {0, 2, u"01/01/1900"},
                    {-7, 3, u"01/ENE/1900"},
                    {CodificarFechaPeriodo(2024, 14, 1), 2, u"01/14/2024"}};
    for (const auto& c : periodos)
        EXPECT_EQ(FechaPeriodoTexto(c.numero, c.ancho), QString::fromUtf16(c.esperado)) << c.numero << " " << c.ancho;
}

class RutinasBase : public prueba::PruebaConMensajes {
protected:
    // GoogleTest builds the fixture anew for each test, so the rows one test deletes or inserts
    // stay in its own copy of the database.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        ruta_ = carpeta_ + QStringLiteral("/tienda.pjq");
        prueba::CopiarBase(prueba::Base::Tienda, ruta_);
        db_.Open(prueba::ConexionLocal(ruta_));
    }
    void Ejecutar(const QString& sql) { db_.ExecuteImmediate(sql); }

    QString ruta_;
    fb::Database db_;
};

TEST_F(RutinasBase, SiguienteCodigoYTurnosAbiertos) {
    // The copy may bring services of its own; the table has to be empty for the first code to be
    // 1.
    Ejecutar(QStringLiteral("DELETE FROM SERVICIO"));
    EXPECT_EQ(SiguienteCodigo(db_, QStringLiteral("SERVICIO"), QStringLiteral("CODIGO")), 1);
    Ejecutar(QStringLiteral("INSERT INTO SERVICIO (CODIGO, NOMBRE) VALUES (41, 'ASESORIA')"));
    // With 41 as the sole code the answer is 42, so it follows the stored code and not the row
    // count, which would give 2.
    EXPECT_EQ(SiguienteCodigo(db_, QStringLiteral("SERVICIO"), QStringLiteral("CODIGO")), 42);
    // The names go into the statement: only plain identifiers.
    EXPECT_THROW(SiguienteCodigo(db_, QStringLiteral("SERVICIO; DROP"), QStringLiteral("CODIGO")), plataforma::Error);
    // The table name is valid here, so the throw has to come from the check on the column.
    EXPECT_THROW(SiguienteCodigo(db_, QStringLiteral("SERVICIO"), QStringLiteral("1) FROM X --")), plataforma::Error);

    const struct {
        const char* caso;
        // The states bring their own SQL quotes because they are pasted into VALUES as they stand;
        // that is how NULL can go in as the keyword.
        QStringList estados;  // one shift per till, "NULL" for a null state
        // One shift in A or S is enough, even beside a closed one. C and a null state do not count
        // as open.
        bool abiertos;
    } casos[] = {{"ninguno", {}, false},
                 {"abierto", {QStringLiteral("'C'"), QStringLiteral("'A'")}, true},
                 {"suspendido", {QStringLiteral("'S'")}, true},
                 {"cerrados_y_nulos", {QStringLiteral("'C'"), QStringLiteral("NULL"), QStringLiteral("'C'")}, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Ejecutar(QStringLiteral("DELETE FROM BITACORA_TURNOS"));
        // Numbers both the store and the till, so two shifts of one case differ in both. The comma
        // expression keeps the increment inside the loop, which has no braces.
        int caja = 1;
        for (const QString& estado : c.estados)
            Ejecutar(QStringLiteral("INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, ESTADO) "
                                    "VALUES (%1, '2025-03-05', 1, %2, 1, %3)")
                         .arg(caja)
                         .arg(caja)
                         .arg(estado)),
                ++caja;
        EXPECT_EQ(HayTurnosAbiertos(db_), c.abiertos);
    }
}

TEST_F(RutinasBase, ExistenciasNegativasDeUnaSalida) {
    // Stock 5 on the exit day (the year's opening balance), then the later
    // movements of the case.
    Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
    // '01' has the two digits just given to level 1, and the product inserted next names this
    // class.
    Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'GENERAL', 1)"));
    Ejecutar(QStringLiteral(
        "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION) VALUES (10, 1, 'ARROZ', '01')"));
    const QDate salida(2025, 3, 10), ultimo(2025, 3, 31);
    // Five units go out on 10 March. From 5 the balance is 0, which is accepted; a later -1 takes
    // it to -1, while +2 and -2 pass through 2 and return to 0. From 4 the exit itself leaves -1,
    // and a later -0.0001 is already negative.
    const struct {
        const char* caso;
        int saldo;
        QList<double> posteriores;
        bool negativas;
    } casos[] = {{"justo", 5, {}, false},
                 {"movimiento_negativo_posterior", 5, {-1}, true},
                 {"entrada_y_salida_posteriores", 5, {2, -2}, false},
                 {"falta_al_salir", 4, {}, true},
                 {"decimales", 5, {-0.0001}, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Ejecutar(QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO"));
        Ejecutar(QStringLiteral("DELETE FROM SALDOS_INVENTARIO"));
        Ejecutar(QStringLiteral("INSERT INTO SALDOS_INVENTARIO (CODIGO, SUBCODIGO, PERIODO, SALDO_INICIAL) "
                                "VALUES (10, 1, 2025, %1)")
                     .arg(c.saldo));
        // Movements start the day after the exit. The day fills both places of %1, giving each
        // movement its own document and date, and the fixed four decimals carry -0.0001 whole into
        // the statement.
        int dia = 11;
        for (double cantidad : c.posteriores)
            Ejecutar(QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CODIGO, "
                                    "SUBCODIGO, CLASE, CANTIDAD) VALUES ('D%1', '2025-03-%1', 1, 10, 1, 'E', %2)")
                         .arg(dia++)
                         .arg(cantidad, 0, 'f', 4));
        // Started once the case's rows are in, so the check can read them; being read-only, it
        // also shows that the check needs no write.
        fb::Transaction tr(db_, fb::Transaction::Modo::SoloLectura);
        tr.StartTransaction();
        EXPECT_EQ(PresentaExistenciasNegativas(tr, 10, 1, Moneda::DesdeEscalado(5, 0), salida, ultimo), c.negativas);
        tr.Commit();
    }
}

// Amounts and prices: negative ones and ones past their column were kept.
TEST(RutinasCartilla, RechazoDeImportes) {
    const struct {
        double valor;
        // The limit depends on the decimals, with 15 digits in total: 13 before the point with 2
        // decimals, 9 with 6.
        int decimales;
        bool precio;
        // Empty means the value is accepted. NaN is refused with the same text as a negative
        // price.
        QString rechazo;
    } casos[] = {
        {0, 2, true, {}},
        {9999999999999.99, 2, true, {}},
        {1e13, 2, true, kPrecioMayor},
        {-0.01, 2, true, kPrecioNegativo},
        {std::nan(""), 2, true, kPrecioNegativo},
        {999999999.999999, 6, false, {}},
        {1e9, 6, false, QStringLiteral("El valor no puede ser mayor que 999,999,999.999999. Por favor revise.")},
        {-5, 6, false, kValorNegativo},
        {1e13, 2, false, QStringLiteral("El valor no puede ser mayor que 9,999,999,999,999.99. Por favor revise.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(RechazoImporte(c.valor, c.decimales, c.precio), c.rechazo);
    }
}

TEST(RutinasCartilla, IniciarEdicionPorModo) {
    datos::TClientDataSet cds;
    cds.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
    cds.CreateDataSet();
    cds.AppendRecord({7});
    // Modes other than modify and create must leave the set browsing, with no row added.
    for (const int modo : {0, 3, -1, 4}) {
        IniciarEdicion(cds, modo);
        EXPECT_EQ(cds.State(), datos::dsBrowse) << modo;
        EXPECT_EQ(cds.RecordCount(), 1);
    }
    IniciarEdicion(cds, kModoModificar);
    EXPECT_EQ(cds.State(), datos::dsEdit);
    // Back to browsing, so that the insert does not start from a pending edit.
    cds.Cancel();
    IniciarEdicion(cds, kModoCrear);
    EXPECT_EQ(cds.State(), datos::dsInsert);
    cds.Cancel();
}

// Being a slot of a Q_OBJECT class makes CopiarDatos findable by name at run time. As the class
// lives in a .cpp, the moc output is included at the end of the file.
class FormaConMetodo : public QWidget {
    Q_OBJECT
public:
    int llamadas = 0;
public slots:
    void CopiarDatos() { ++llamadas; }
};

TEST(RutinasCartilla, EjecutarMetodoPorNombre) {
    FormaConMetodo forma;
    // An unknown name, an empty one and a null form are passed over without an exception.
    EjecutarMetodo(&forma, QStringLiteral("NoExiste"));
    EjecutarMetodo(&forma, QStringLiteral(""));
    EjecutarMetodo(nullptr, QStringLiteral("CopiarDatos"));
    EXPECT_EQ(forma.llamadas, 0);
    EjecutarMetodo(&forma, QStringLiteral("CopiarDatos"));
    EXPECT_EQ(forma.llamadas, 1);
}

TEST(RutinasCartilla, AbrirDetalleAcopladoSinGuardarlo) {
    // The list becomes the detail's parent and deletes it. The grid is declared later, so it is
    // destroyed first and leaves its parent before the list goes.
    QWidget lista;
    QWidget grilla(&lista);
    QWidget* detalle = AbrirDetalleCartilla([] { return new QWidget; }, &lista, &grilla, kModoModificar);
    EXPECT_EQ(detalle->parentWidget(), &lista);
    // A parentless QWidget is a window, as the factory's is; this proves it was embedded in the
    // list.
    EXPECT_FALSE(detalle->isWindow());
    EXPECT_FALSE(grilla.isEnabled());
    EXPECT_EQ(TagDe(detalle), kModoModificar);
}

// The image of one drawn entry.
QImage Dibujo(TQvComboBox& combo, int indice) {
    QImage imagen(120, 20, QImage::Format_ARGB32);
    // A colour the combo is not expected to paint, so untouched pixels show up in the comparison.
    imagen.fill(Qt::magenta);
    QPainter p(&imagen);
    combo.DibujarItem(p, indice, imagen.rect(), QStyle::State_Enabled);
    return imagen;
}

TEST(ControlesBackoffice, ComboDibujaItemsListaYVacioTrasSuFin) {
    TQvComboBox combo;
    combo.SetItems({QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("X")});
    QStringList lista = {QStringLiteral("Si"), QStringLiteral("No")};
    combo.SetItemsLista(lista);
    lista << QStringLiteral("cambiada");  // assigning copied it
    EXPECT_EQ(combo.ItemsLista().size(), 2);
    EXPECT_EQ(combo.Items().size(), 3);

    QImage fondo(120, 20, QImage::Format_ARGB32);
    fondo.fill(combo.palette().color(QPalette::Base));
    EXPECT_NE(Dibujo(combo, 0), fondo);  // "Si"
    EXPECT_EQ(Dibujo(combo, 2), fondo);  // past ItemsLista: background only
    // A handler draws alone.
    int llamado = -1;
    // The handler paints nothing, so an image still wholly magenta proves that the combo skipped
    // even its background.
    combo.OnDrawItem = [&llamado](TQvComboBox&, int indice, const QRect&, QStyle::State) { llamado = indice; };
    QImage sin(120, 20, QImage::Format_ARGB32);
    sin.fill(Qt::magenta);
    EXPECT_EQ(Dibujo(combo, 1), sin);
    EXPECT_EQ(llamado, 1);
}

TEST(ControlesBackoffice, EtiquetaUnEventoPorCruce) {
    datos::TQvLabel etiqueta(QStringLiteral("Ver"));
    int entradas = 0, salidas = 0;
    etiqueta.OnMouseEnter = [&](datos::TQvLabel&) { ++entradas; };
    etiqueta.OnMouseLeave = [&](datos::TQvLabel&) { ++salidas; };
    const QPointF punto(2, 2);
    // A second enter with no leave between them must not fire the handler again. The second leave
    // below is ignored likewise, and after it a new enter counts, making two.
    for (int vez = 0; vez < 2; ++vez) {
        QEnterEvent entrada(punto, punto, punto);
        QCoreApplication::sendEvent(&etiqueta, &entrada);
    }
    EXPECT_EQ(entradas, 1);
    QEvent salida(QEvent::Leave);
    QCoreApplication::sendEvent(&etiqueta, &salida);
    QCoreApplication::sendEvent(&etiqueta, &salida);
    EXPECT_EQ(salidas, 1);
    QEnterEvent otra(punto, punto, punto);
    QCoreApplication::sendEvent(&etiqueta, &otra);
    EXPECT_EQ(entradas, 2);
}

}  // namespace

#include "RutinasCartillaTest.moc"
