// The movement databases on copies of the shared install with a day of
// work (5 March 2024): the detailed sales file and the sales, inventory and
// catalogs file, their routine and their screens through the menu.
#include "backoffice/interchange/BaseMovimiento.h"
#include "backoffice/interchange/UntPsCreaBaseMovimiento.h"

#include "common/RutasRegistro.h"
#include "platform/Reloj.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/interchange/DiaContable.h"
#include "tests/support/EntornoQt.h"
#include "ui_UntPsCreaBaseMovimiento.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Serves as both start and end of the period. The rows SetUp adds for invoice 125 carry the same
// day, so changing it here alone would leave the files without that sale.
const QDate kDiaBase(2024, 3, 5);

// Turns a plain literal into the QString that Ejecutar and Valor are given.
QString SqlBase(const char* texto) { return QString::fromLatin1(texto); }

// Adds the cases that a plain day of sales would not tell apart, and reads the results back out of
// the created files, not from the source database.
class BaseMovimiento : public prueba::PruebaBackroom {
protected:
    // The order matters: the two UPDATE statements need invoice 124 and customer 1001 to be there
    // already, and an UPDATE that matches no row raises no error, so the tests would fail later
    // with no hint of the cause.
    void SetUp() override {
        PruebaBackroom::SetUp();
        for (const QString& sql : prueba::SentenciasDiaContable())
            Ejecutar(sql);
        // The two cities have their codes crossed: code 9 has DANE 05001 and is OTRA, while code
        // 05001 has DANE 9 and is MUNICIPIO NUEVE. Customer 1001 holds 05001, so a join on the
        // DANE code gives OTRA and a join on the city's own code would give MUNICIPIO NUEVE. The
        // price 12.3456789 must come out as 12.3457, rounded and not cut to 12.3456.
        for (const char* sql : {
                 // A sale of services only, an amount of more than four decimals.
                 "INSERT INTO SERVICIO (CODIGO, NOMBRE) VALUES (7, 'DOMICILIO')",
                 "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, TIPO_FACTURA, "
                 "TOTAL_NETO, TOTAL_PAGO) VALUES (1, '125', '2024-03-05 17:00:00', '2024-03-05 17:00:00', 1, 1, 2, "
                 "1, 5000, 5000)",
                 "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
                 "CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_UNITARIO, VALOR_TOTAL, VALOR_BASE, CLASIFICACION, "
                 "TIPO_FACTURA) VALUES (1, '125', 1, 7, 0, 2, 'DOMICILIO', 1, 5000, 5000, 5000, '', 1)",
                 "UPDATE MOVIMIENTOD SET VALOR_UNITARIO = 12.3456789 WHERE NUMERO_FACTURA = '124'",
                 // The customers hold the DANE code of their city; the city's own code is another.
                 "INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) VALUES ('9', '9', 'OTRA', "
                 "'05001')",
                 "INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) VALUES ('05001', '05001', "
                 "'MUNICIPIO NUEVE', '9')",
                 "UPDATE CLIENTE SET CIUDAD = '05001' WHERE IDENTIFICACION = '1001'",
             })
            Ejecutar(QLatin1String(sql));
    }
    QString Carpeta() const { return inst_.administrador + QStringLiteral("/Archivos"); }
    // Lists plain files only, in name order. A folder that does not exist gives an empty list as
    // well.
    QStringList Archivos() const { return QDir(Carpeta()).entryList(QDir::Files); }
    // Opens the created file as a database of its own. Each row comes back as one string with its
    // columns joined by a bar, so a column without a value shows as two bars together or a bar at
    // the end.
    QStringList FilasDe(const QString& archivo, const char* sql) {
        return prueba::Filas(Carpeta() + u'/' + archivo, QLatin1String(sql));
    }
    // Calls the routine without a screen. CrearDMGlobal goes first because the source connection
    // is taken from DMGlobal. With the same day at both ends, the sale of 17:00 must still be
    // included, so the end date covers its whole day.
    void Crear(TBaseMovimiento base, const QString& archivo) {
        CrearDMGlobal();
        CrearBaseMovimiento(base, DMGlobal().IBDtbGlobal(), Carpeta() + u'/' + archivo, kDiaBase, kDiaBase);
    }
};

TEST_F(BaseMovimiento, LosNombresDeLosArchivos) {
    // The detailed file is named after the third argument, 14 December 2026, giving 141226; the
    // fourth is not used and the store may be empty.
    EXPECT_EQ(NombreBaseMovimiento(TBaseMovimiento::Detallada, {}, QDate(2026, 12, 14), kDiaBase),
              u"MOVVENTAS_141226.PJQ");
    // Here the fourth argument gives the date, 050326, and the store's code goes in front.
    EXPECT_EQ(NombreBaseMovimiento(TBaseMovimiento::Cartillas, LeerRutasPos().Almacen, QDate(2026, 12, 14),
                                   QDate(2026, 3, 5)),
              u"01_MOVVENTAS_050326.PJQ");
    // The store's code becomes part of a file name, so an empty one, one with path separators or
    // one with a space is refused with an exception.
    for (const char* almacen : {"", "../01", "0 1"})
        EXPECT_THROW(NombreBaseMovimiento(TBaseMovimiento::Cartillas, QLatin1String(almacen), kDiaBase, kDiaBase),
                     plataforma::Error)
            << almacen;
}

TEST_F(BaseMovimiento, ElDetalleLlevaLasLineasDeProductosConSusNombres) {
    Crear(TBaseMovimiento::Detallada, QStringLiteral("MOVVENTAS.PJQ"));
    // Invoice 125 is missing because its only line is a service. Invoice 124 has neither customer
    // nor seller, and its line must stay with those names empty, which an inner join would drop.
    EXPECT_EQ(FilasDe(QStringLiteral("MOVVENTAS.PJQ"),
                      "SELECT NUMERO_FACTURA, CONSECUTIVO, NOMBRE_TIPOFAC, NOMBRE_CLASE, NOMBRES_CLIENTE, "
                      "NOMBRE_USUARIO, NOMBRE_VENDEDOR, NOMBRE_CLASIFICACION, NOMBRE_UND, VALOR_UNITARIO, NETO "
                      "FROM MOVIMIENTO_DETALLE ORDER BY NUMERO_FACTURA, CONSECUTIVO"),
              (QStringList{
                  QStringLiteral("123|1|MOSTRADOR   |ARTICULO  |ANA PEREZ|CAJERO|VENDEDOR1|ALIMENTOS|UNIDAD|1000|2380"),
                  QStringLiteral("123|2|MOSTRADOR   |ARTICULO  |ANA PEREZ|CAJERO|VENDEDOR1|ALIMENTOS|UNIDAD|1500|1500"),
                  QStringLiteral("124|1|MOSTRADOR   |ARTICULO  ||CAJERO||ALIMENTOS|UNIDAD|12.3457|3570"),
              }));
    // Compares the whole folder, so a working file left beside the result would fail too.
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("MOVVENTAS.PJQ")});
}

TEST_F(BaseMovimiento, LasCartillasLlevanCatalogosInventarioYVentas) {
    Crear(TBaseMovimiento::Cartillas, QStringLiteral("01.PJQ"));
    const QString f = QStringLiteral("01.PJQ");
    // A sale of services only has its summary row and no product line.
    EXPECT_EQ(FilasDe(f,
                      "SELECT NUMERO_FACTURA, NOMBRE_USUARIO, NOMBRE_VENDEDOR, NOMBRE_CLIENTE, EFECTIVO "
                      "FROM MOVIMIENTO_RESUMEN ORDER BY NUMERO_FACTURA"),
              (QStringList{QStringLiteral("123|CAJERO|PEDRO GIL|ANA PEREZ|3880"), QStringLiteral("124|CAJERO|||3570"),
                           QStringLiteral("125|CAJERO|||0")}));
    EXPECT_EQ(FilasDe(f, "SELECT DISTINCT NUMERO_FACTURA FROM MOVIMIENTO_DETALLE ORDER BY 1"),
              (QStringList{QStringLiteral("123"), QStringLiteral("124")}));
    EXPECT_EQ(FilasDe(f, "SELECT VALOR_UNITARIO FROM MOVIMIENTO_DETALLE WHERE NUMERO_FACTURA = '124'"),
              QStringList{QStringLiteral("12.3457")});
    // The city by the customer's DANE code; a customer without surnames keeps his names.
    EXPECT_EQ(FilasDe(f,
                      "SELECT IDENTIFICACION, NOMBRE_COMPLETO, NOMBRE_CIUDAD FROM CLIENTE "
                      "WHERE IDENTIFICACION IN ('1001', '1002') ORDER BY 1"),
              (QStringList{QStringLiteral("1001|ANA PEREZ|OTRA"), QStringLiteral("1002|LUIS|")}));
    // Asks the system table whether the column exists: zero means the copied table has no CLAVE at
    // all, not just empty values.
    EXPECT_EQ(FilasDe(f,
                      "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'USUARIO' "
                      "AND RDB$FIELD_NAME = 'CLAVE'"),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(FilasDe(f, "SELECT USUARIO FROM USUARIO ORDER BY CODIGO"),
              (QStringList{QStringLiteral("ADMINISTRADOR"), QStringLiteral("CAJERO"), QStringLiteral("VENDEDOR1")}));
    // The inventory of the day only, with the product's name.
    EXPECT_EQ(
        FilasDe(f, "SELECT DOCUMENTO, NOMBRE, NOMBRE_CLASE FROM MOVIMIENTO_INVENTARIO ORDER BY 1"),
        (QStringList{QStringLiteral("EB  00000008|PANELA|Entradas"), QStringLiteral("SB  00000003|ARROZ|Salidas")}));
    // The expected count is read from the source database, so it holds whatever number of
    // documents the install brings.
    EXPECT_EQ(FilasDe(f, "SELECT COUNT(*) FROM LISTA_DOCUMENTOS"),
              QStringList{Valor(SqlBase("SELECT COUNT(*) FROM LISTA_DOCUMENTOS"))});
}

// ---- The screens ----------------------------------------------------------------------------------

TEST_F(BaseMovimiento, LaPantallaDeCartillasPideLasFechasYCreaElArchivo) {
    auto* f = AbrirPantalla<TFrmPsCreaBaseMovimientoCartillas>(5251);
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    EXPECT_EQ(f->windowTitle(), u"Creación de base de datos con movimiento inventaro ventas - cartillas");
    EXPECT_EQ(u.EdtRuta->text(), Carpeta());
    // Only the first date is set, so accepting must stop at the message and write nothing.
    TFrmPsCreaBaseMovimiento::PonerFecha(u.cxDateEdit1, kDiaBase);
    u.BtnAceptar->click();
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Información | No ha seleccionado una fecha. Por favor verifique.")});
    EXPECT_EQ(Archivos(), QStringList());
    // A date before the store's first period takes that period's date.
    mensajes_.clear();
    // The check runs as the date is set, before any click: the warning appears at once and the
    // field is moved to 1 January 2023.
    TFrmPsCreaBaseMovimiento::PonerFecha(u.cxDateEdit2, QDate(2022, 6, 1));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Advertencia | En la fecha seleccionada ")))
        << mensajes_[0].toStdString();
    EXPECT_EQ(TFrmPsCreaBaseMovimiento::Fecha(u.cxDateEdit2), QDate(2023, 1, 1));
    mensajes_.clear();
    TFrmPsCreaBaseMovimiento::PonerFecha(u.cxDateEdit2, kDiaBase);
    u.BtnAceptar->click();
    // The list was cleared before the valid date was set, so a single message also proves that
    // this date raised no warning.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | La base de datos se creo correctamente!")});
    EXPECT_EQ(u.LbMensaje->text(), u"Base de datos creada correctamente.");
    EXPECT_EQ(u.PrgProceso->value(), 100);
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("01_MOVVENTAS_050324.PJQ")});
    // A file of the name that a program holds open stays as it is.
    mensajes_.clear();
    {
        // The connection lives until the end of the block, so the file is in use during the click.
        fb::Database abierta;
        abierta.Open(prueba::ConexionLocal(Carpeta() + QStringLiteral("/01_MOVVENTAS_050324.PJQ")));
        u.BtnAceptar->click();
    }
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No se puede borrar la base 01_MOVVENTAS_050324.PJQ. "
                                                    "Verifique que no se en encuentre en uso")});
    // The three summary rows, invoices 123, 124 and 125, show that the refused run left the
    // earlier content in place.
    EXPECT_EQ(FilasDe(QStringLiteral("01_MOVVENTAS_050324.PJQ"), "SELECT COUNT(*) FROM MOVIMIENTO_RESUMEN"),
              QStringList{QStringLiteral("3")});
}

TEST_F(BaseMovimiento, UnFalloNoDejaArchivo) {
    // Removes a column the export reads, so that creation fails with a database error naming it.
    Ejecutar(SqlBase("ALTER TABLE MOVIMIENTOM DROP OBSERVACIONES_FACTURA"));
    auto* f = AbrirPantalla<TFrmPsCreaBaseMovimiento>(5250);
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    EXPECT_EQ(f->windowTitle(), u"Creación de base de datos con movimiento detallado de ventas ");
    TFrmPsCreaBaseMovimiento::PonerFecha(u.cxDateEdit1, kDiaBase);
    TFrmPsCreaBaseMovimiento::PonerFecha(u.cxDateEdit2, kDiaBase);
    // Pins the clock to the day used in the test of the names, so the run does not depend on the
    // real date.
    plataforma::RelojFijo reloj(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    u.BtnAceptar->click();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | "))) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("OBSERVACIONES_FACTURA"))) << mensajes_[0].toStdString();
    // The folder must be empty under any name, so a partly built database counts as a failure.
    EXPECT_EQ(Archivos(), QStringList());
}

}  // namespace
