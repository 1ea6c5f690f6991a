// The customers' billing contact (6204) and the e-invoicing standard catalogs
// with their import (6205) offscreen through the menu, on copies of the
// shared install; the copy's standard catalogs are empty, so each case
// writes the rows it needs.
#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/einvoicing/UntEInvoicingContactData.h"
#include "backoffice/einvoicing/UntEInvoicingCopyContactData.h"
#include "backoffice/einvoicing/UntPsEInvoicingCatalog.h"
#include "backoffice/einvoicing/UntPsEInvoicingCatalogInsertModify.h"
#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/ImportacionEstandar.h"
#include "backoffice/interchange/UntPsDetalleImportacionCatalogos.h"
#include "printing/ExportacionGrilla.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/interchange/PruebaImportacion.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/EntornoQt.h"
#include "ui_UntEInvoicingCopyContactData.h"
#include "ui_UntPsEInvoicingCatalogInsertModify.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

// ---- The row checks without a database -----------------------------------------------------------

TEST(FilaEstandar, ComprobacionesEnSuOrden) {
    struct Caso {
        const char* nombre;
        int pagina;
        const char* codigo;
        const char* descripcion;
        const char* mensaje;  // empty: accepted
    };
    const Caso casos[] = {
        {"aceptada", 0, "10101501", "Gatos vivos", ""},
        {"codigo_vacio", 0, "", "Algo", "El valor del campo Código no es valido ''"},
        {"encabezado", 1, "Código", "Descripción", "El valor del campo Código no es valido 'Código'"},
        {"encabezado_unidad_cortado", 3, "Códi", "x", "El valor del campo Código no es valido 'Códi'"},
        // Fault: a unit code of five characters was cut to four and met another unit's code.
        {"unidad_de_cinco", 3, "KGM12", "kilo", "El valor del campo Código no es valido 'KGM12'"},
        {"unidad_de_cuatro", 3, "KGM1", "kilo", ""},
        {"unspsc_de_once", 0, "12345678901", "largo", "El valor del campo Código no es valido '12345678901'"},
        {"gtin_de_catorce", 1, "12345678901234", "caja", ""},
        {"descripcion_vacia", 2, "0101210000", "", "El valor del campo Descripción no es valido ''"},
        {"descripcion_en_blanco", 2, "0101210000", "   ", "El valor del campo Descripción no es valido '   '"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString m = prueba::MensajeDeError([&] {
            ComprobarFilaEstandar(CatalogoEstandar(c.pagina), QString::fromUtf8(c.codigo),
                                  QString::fromUtf8(c.descripcion));
        });
        EXPECT_EQ(m, QString::fromUtf8(c.mensaje));
    }
}

// Fault: errors whose text began "Access violat" were left out of the list.
TEST(FilaEstandar, TodoErrorVaALaLista) {
    datos::TClientDataSet cds;
    DefinirCamposImportacion(cds, DisenoImportacionCatalogoEstandar());
    cds.CreateDataSet();
    cds.BeforePost = [](datos::TDataSet& ds) {
        if (ds.FieldByName(QStringLiteral("CODIGO")).AsString() == u"2")
            throw plataforma::Error(QStringLiteral("Access violation at address 00000000"));
    };
    TContenidoImportacion contenido;
    for (int i = 1; i <= 3; ++i)
        contenido.Filas.push_back({i, 0, {QString::number(i), QStringLiteral("uno")}});
    contenido.Lineas = 3;
    QStringList errores;
    int linea = 1;
    TEventosLectura eventos;
    eventos.Error = [&](const QString& m) { errores << LineaErrorImportacion(linea, m); };
    const TResultadoLectura r = LlenarImportacion(cds, contenido, {}, linea, eventos);
    EXPECT_EQ(r.Aceptadas, 2);
    EXPECT_EQ(errores, QStringList{QStringLiteral("Linea No 2: Access violation at address 00000000")});
}

// ---- Window tests ------------------------------------------------------------------------------------

class ContactosCatalogos : public prueba::PruebaImportacion {
protected:
    TFrmEInvoicingContactData* Contactos() { return AbrirPantalla<TFrmEInvoicingContactData>(6204); }
    TFrmPsEInvoicingCatalog* Catalogos() { return AbrirPantalla<TFrmPsEInvoicingCatalog>(6205); }

    // The list's cursor on a customer, as a click puts it there.
    static void Elegir(TFrmEInvoicingContactData* f, const QString& identificacion) {
        datos::TClientDataSet& ds = f->Clientes();
        ASSERT_TRUE(ds.Locate(QStringLiteral("IDENTIFICACION"), {identificacion}));
        f->GrdClientes()->setCurrentIndex(f->Modelo().index(ds.FilaActual(), 0));
        Esperar();
    }
    // "Copiar..." of a target with the source and the scope chosen in the dialog.
    static void Copiar(TFrmEInvoicingContactData* f, int destino, int fuente, bool todos) {
        bool visto = false;
        prueba::EnModalDe<TFrmEInvoicingCopyContactData>([&](TFrmEInvoicingCopyContactData* d) {
            visto = true;
            prueba::Capturar(d, "copia_contactos.png");
            d->Fuentes().at(fuente)->setChecked(true);
            (todos ? d->Controles().RbTodos : d->Controles().RbSeleccionado)->setChecked(true);
            d->Controles().BtnAceptar->click();
        });
        f->PumCopiar()->actions().at(destino)->trigger();
        Esperar();
        EXPECT_TRUE(visto);
    }
    // A column of every customer, null as "<null>", by identification.
    QStringList Columna(const char* columna) {
        return Filas(QStringLiteral("SELECT IDENTIFICACION||'='||COALESCE(%1, '<null>') FROM CLIENTE ORDER BY 1")
                         .arg(QLatin1String(columna)));
    }

    // "Importar" on the page with the file chosen in the dialog; "  Aceptar  "
    // (when enabled and aceptar) writes. The error list as it was shown.
    QString Importar(TFrmPsEInvoicingCatalog* f, int pagina, const QString& ruta, bool aceptar = true) {
        f->MostrarPagina(pagina);
        prueba::EnModalDe<QFileDialog>([ruta](QFileDialog* d) {
            d->selectNameFilter(QStringLiteral("Todos los archivos (*)"));
            d->selectFile(ruta);
            static_cast<QDialog*>(d)->accept();
        });
        QString errores;
        bool visto = false;
        prueba::EnModalDe<TFrmPsDetalleImportacionCatalogos>([&](TFrmPsDetalleImportacionCatalogos* d) {
            visto = true;
            errores = d->TextoErrores();
            prueba::Capturar(d, "importacion_catalogos.png");
            if (aceptar && d->BtnAceptar()->isEnabled())
                d->BtnAceptar()->click();
            else
                d->BtnCancelar()->click();
        });
        f->MnuImportar()->trigger();
        Esperar();
        EXPECT_TRUE(visto);
        return errores;
    }
    QStringList Unspsc() {
        return Filas(
            QStringLiteral("SELECT FSU_CODE, FSU_CODE_UNSPSC, FSU_DESCRIPCION, FSU_ACTIVE, "
                           "FSU_CREATED_BY_USER FROM FEL_STANDARD_UNSPSC ORDER BY FSU_CODE"));
    }
};

TEST_F(ContactosCatalogos, CopiasDelResponsableLosTelefonosYElCorreo) {
    const QString treinta = QString(30, u'A');
    Ejecutar(
        QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, NOMBRE_CONTACTO, CAMPOLIBRE1) "
                       "VALUES ('900001', 'ANA', NULL, 'VIEJO', NULL)"));
    Ejecutar(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, NOMBRE_CONTACTO, CAMPOLIBRE1, "
                            "TELEFONOS, EMAIL) VALUES ('900002', '%1', '%1', 'VIEJO', '%2', '555', 'b@x.co')")
                 .arg(treinta, QString(60, u'7')));
    const int clientes = Valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")).toInt();
    auto* f = Contactos();
    ASSERT_NE(f, nullptr);
    prueba::Capturar(f, "contactos.png");
    ASSERT_EQ(f->Clientes().RecordCount(), clientes);

    // The name of the selected customer only: NOMBRES alone without APELLIDOS.
    Elegir(f, QStringLiteral("900001"));
    Copiar(f, 0, 0, false);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE_CONTACTO FROM CLIENTE WHERE IDENTIFICACION = '900001'")), u"ANA");
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE_CONTACTO FROM CLIENTE WHERE IDENTIFICACION = '900002'")), u"VIEJO");

    // For every customer: a 30 + 30 character name (61 with its blank) is
    // stored cut to 60 and the others are copied too.
    Copiar(f, 0, 0, true);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE_CONTACTO FROM CLIENTE WHERE IDENTIFICACION = '900002'")),
              (treinta + u' ' + treinta).left(60));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE NOMBRE_CONTACTO IS NOT DISTINCT FROM "
                                   "SUBSTRING(IIF(APELLIDOS IS NULL, NOMBRES, NOMBRES||' '||APELLIDOS) FROM 1 FOR 60)"))
                  .toInt(),
              clientes);
    // The list shows what the copy wrote.
    Elegir(f, QStringLiteral("900001"));
    EXPECT_EQ(f->Clientes().FieldByName(QStringLiteral("NOMBRE_CONTACTO")).AsString(), u"ANA");

    // A null source leaves the billing column null, overwriting what was there.
    Copiar(f, 0, 1, true);
    for (const QString& fila : Columna("NOMBRE_CONTACTO"))
        EXPECT_TRUE(fila == QStringLiteral("900002=") + QString(60, u'7') || fila.endsWith(u"=<null>"))
            << fila.toStdString();

    // A free field of 60 into the 20 characters of the billing phones, for all.
    Copiar(f, 1, 1, true);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TELEFONOS_CONTACTO FROM CLIENTE WHERE IDENTIFICACION = '900002'")),
              QString(20, u'7'));
    Elegir(f, QStringLiteral("900002"));
    Copiar(f, 2, 0, false);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CORREO_CONTACTO FROM CLIENTE WHERE IDENTIFICACION = '900002'")), u"b@x.co");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ContactosCatalogos, CiudadPorSuCodigoDaneYEdicionEnLaLista) {
    // The city's own code is another city's DANE code: only the DANE code names it.
    Ejecutar(
        QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) "
                       "VALUES ('77001', '77001', 'CIUDAD EQUIVOCADA', '77999')"));
    Ejecutar(
        QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) "
                       "VALUES ('77002', '77002', 'VILLA DANE', '77001')"));
    Ejecutar(
        QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, CIUDAD) "
                       "VALUES ('900003', 'LUZ', 'MAR', '77001')"));
    auto* f = Contactos();
    ASSERT_NE(f, nullptr);
    Elegir(f, QStringLiteral("900003"));
    EXPECT_EQ(f->Clientes().FieldByName(QStringLiteral("CIUDAD")).AsString(), u"VILLA DANE");
    EXPECT_EQ(f->Clientes().FieldByName(QStringLiteral("NOMBRES")).AsString(), u"LUZ MAR");

    // The search by typing on the identity's column.
    TGrillaCartilla* g = f->GrdClientes();
    g->setCurrentIndex(f->Modelo().index(f->Clientes().RecordCount() - 1, 0));
    g->setFocus();
    QTest::keyClicks(g, QStringLiteral("900003"));
    Esperar();
    EXPECT_EQ(f->Clientes().FieldByName(QStringLiteral("IDENTIFICACION")).AsString(), u"900003");

    // Typed into the list as a user types it, then the screen closed.
    const QModelIndex celda = f->Modelo().index(f->Clientes().FilaActual(), 6);
    g->setFocus();
    g->setCurrentIndex(celda);
    g->edit(celda);
    Esperar();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("3001234567"));
    QTest::keyClick(editor, Qt::Key_Return);
    Esperar();
    // The read-only columns take no text.
    EXPECT_FALSE(f->Modelo().flags(f->Modelo().index(celda.row(), 4)) & Qt::ItemIsEditable);
    QPointer<TFrmEInvoicingContactData> vigilada = f;
    QTest::keyClick(g, Qt::Key_Escape);
    Esperar();
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT TELEFONOS_CONTACTO FROM CLIENTE WHERE IDENTIFICACION = '900003'")),
              u"3001234567");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ContactosCatalogos, ImportacionDeTextoYDeHojaConEncabezado) {
    auto* f = Catalogos();
    ASSERT_NE(f, nullptr);
    const QByteArray texto =
        QStringLiteral("Código;Descripción\r\n10101501;Gatos vivos\r\n10101502;Perros\r\n").toUtf8();
    prueba::VigiaContadores vigia;
    const QString errores = Importar(f, 0, Archivo(texto, QStringLiteral("unspsc.txt")));
    // The progress window counted every row written and moved its bar.
    EXPECT_EQ(vigia.adicionados, u"2.00");
    EXPECT_EQ(vigia.procesados, u"2.00");
    EXPECT_EQ(vigia.barra, 2);
    EXPECT_TRUE(errores.contains(QStringLiteral("Linea No 1: El valor del campo Código no es valido 'Código'")))
        << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("Errores generados al importar la información del archivo")));
    // Into an empty table the first id is 0; both flags "S".
    const QStringList esperadas = {QStringLiteral("0|10101501|Gatos vivos|S|S"),
                                   QStringLiteral("1|10101502|Perros|S|S")};
    EXPECT_EQ(Unspsc(), esperadas);
    // The page reads the imported rows.
    EXPECT_EQ(f->Tabla(0)->RecordCount(), 2);
    // The data module's lookup offers the imported code.
    datos::TClientDataSet& q = DMGlobal().QryUnspsc();
    ASSERT_TRUE(q.Locate(QStringLiteral("FSU_CODE_UNSPSC"), {QStringLiteral("10101501")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODE_DESC")).AsString(), u"10101501  Gatos vivos");

    // The same rows from a spreadsheet (its titles the first row) into an
    // emptied table store the same catalog rows.
    Ejecutar(QStringLiteral("DELETE FROM FEL_STANDARD_UNSPSC"));
    QStandardItemModel hoja(0, 2);
    hoja.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    // A code a spreadsheet keeps as a number reads as its digits.
    auto* numero = new QStandardItem;
    numero->setData(10101501.0, Qt::EditRole);
    hoja.appendRow({numero, new QStandardItem(QStringLiteral("Gatos vivos"))});
    hoja.appendRow({new QStandardItem(QStringLiteral("10101502")), new QStandardItem(QStringLiteral("Perros"))});
    const QString xlsx = carpeta_ + QStringLiteral("/unspsc.xlsx");
    ExportarModelo(OrigenExportacion{&hoja}, FormatoExportacion::Hoja, xlsx);
    const QString erroresHoja = Importar(f, 0, xlsx);
    EXPECT_TRUE(erroresHoja.contains(QStringLiteral("Linea No 1: El valor del campo Código no es valido 'Código'")))
        << erroresHoja.toStdString();
    EXPECT_EQ(Unspsc(), esperadas);

    // A second import of a stored code lists it and the ids go on from the largest.
    const QString repetido = Importar(
        f, 0, Archivo("10101501;Otra vez\r\n10101503;Aves\r\n10101503;Aves de nuevo\r\n", QStringLiteral("otra.txt")));
    EXPECT_TRUE(repetido.contains(
        QStringLiteral("Linea No 1: El Código Estándar UNSPSC ya esta creado en la base de datos '10101501'")))
        << repetido.toStdString();
    EXPECT_TRUE(repetido.contains(QStringLiteral("Linea No 3: Este registro ya se encuentra en el archivo")))
        << repetido.toStdString();
    EXPECT_EQ(Unspsc().last(), u"2|10101503|Aves|S|S");
}

TEST_F(ContactosCatalogos, ImportacionesRechazadas) {
    Ejecutar(QStringLiteral("DELETE FROM FEL_UNITS_QUANTITY"));
    Ejecutar(QStringLiteral("INSERT INTO FEL_STANDARD_GTIN VALUES (5, '7701234567890', 'Caja', 'S', 'N')"));
    Ejecutar(QStringLiteral("CREATE EXCEPTION EXC_CATALOGO 'codigo rechazado'"));
    Ejecutar(
        QStringLiteral("CREATE TRIGGER TRG_CATALOGO FOR FEL_STANDARD_PARANCELARIAS BEFORE INSERT AS BEGIN "
                       "IF (NEW.FSP_CODE_PARANCEL = '9999999999') THEN EXCEPTION EXC_CATALOGO; END"));
    auto* f = Catalogos();
    ASSERT_NE(f, nullptr);

    // A stored GTIN is listed; the new one goes on from the largest id.
    const QString gtin =
        Importar(f, 1, Archivo("7701234567890;Caja\r\n7701234567891;Bolsa\r\n", QStringLiteral("gtin.txt")));
    EXPECT_TRUE(gtin.contains(
        QStringLiteral("Linea No 1: El Código Estándar GTIN ya esta creado en la base de datos '7701234567890'")))
        << gtin.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT FSG_CODE||'|'||FSG_ACTIVE||FSG_CREATED_BY_USER FROM FEL_STANDARD_GTIN "
                                   "WHERE FSG_CODE_GTIN = '7701234567891'")),
              u"6|SS");

    // A five-character unit is refused, not cut onto the four-character one.
    const QString unidades =
        Importar(f, 3, Archivo("KGM1;kilo\r\nKGM12;kilo doce\r\n", QStringLiteral("unidades.txt")));
    EXPECT_TRUE(unidades.contains(QStringLiteral("Linea No 2: El valor del campo Código no es valido 'KGM12'")))
        << unidades.toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT FUQ_CODE_UNIT FROM FEL_UNITS_QUANTITY")),
              QStringList{QStringLiteral("KGM1")});

    // A row the database refuses while writing is reported with its code;
    // the others are stored and its id is not used again.
    mensajes_.clear();
    (void)Importar(
        f, 2,
        Archivo("0101210000;Caballos\r\n9999999999;Rechazada\r\n0101290000;Asnos\r\n", QStringLiteral("partidas.txt")));
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_[0].startsWith(u"Advertencia | ")) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].endsWith(u" - Al Importar el código 9999999999 .")) << mensajes_[0].toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT FSP_CODE||'|'||FSP_CODE_PARANCEL FROM FEL_STANDARD_PARANCELARIAS "
                                   "ORDER BY 1")),
              (QStringList{QStringLiteral("0|0101210000"), QStringLiteral("2|0101290000")}));

    // A file that cannot be read: the reader's message, nothing stored.
    mensajes_.clear();
    (void)Importar(f, 0, Archivo("no es un libro", QStringLiteral("roto.xlsx")));
    ASSERT_FALSE(mensajes_.isEmpty());
    EXPECT_TRUE(mensajes_[0].startsWith(u"Error | No se pudo leer el archivo ")) << mensajes_[0].toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FEL_STANDARD_UNSPSC")), u"0");
}

// The tax authority's published list of units, with its heading row and
// four codes it gives twice, into an emptied table.
TEST_F(ContactosCatalogos, ListaPublicadaDeUnidades) {
    Ejecutar(QStringLiteral("DELETE FROM FEL_UNITS_QUANTITY"));
    auto* f = Catalogos();
    ASSERT_NE(f, nullptr);
    const QString errores = Importar(f, 3, QStringLiteral(UNIDADES_DIR "/unidades_medida.csv"));
    EXPECT_TRUE(errores.contains(QStringLiteral("Linea No 1: El valor del campo Código no es valido 'codigo'")))
        << errores.toStdString();
    // MGM, ONZ, PD and SO: the second time each code comes.
    for (int linea : {845, 911, 940, 1012})
        EXPECT_TRUE(
            errores.contains(QStringLiteral("Linea No %1: Este registro ya se encuentra en el archivo").arg(linea)))
            << linea;
    EXPECT_EQ(errores.count(QStringLiteral("Este registro ya se encuentra en el archivo")), 4);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*)||'|'||MIN(FUQ_CODE)||'|'||MAX(FUQ_CODE)||'|'||"
                                   "COUNT(DISTINCT FUQ_CODE_UNIT) FROM FEL_UNITS_QUANTITY WHERE FUQ_ACTIVE = 'S' "
                                   "AND FUQ_CREATED_BY_USER = 'S'")),
              u"1089|0|1088|1089");
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUQ_DESCRIPCION FROM FEL_UNITS_QUANTITY WHERE FUQ_CODE_UNIT = 'MGM'")),
              u"miligramo");
}

TEST_F(ContactosCatalogos, PantallaDeCatalogos) {
    Ejecutar(QStringLiteral("DELETE FROM FEL_UNITS_QUANTITY"));
    auto* f = Catalogos();
    ASSERT_NE(f, nullptr);
    prueba::Capturar(f, "catalogos.png");
    // The popup's entries by page.
    f->MostrarPagina(TFrmPsEInvoicingCatalog::kPaginaMediosPago);
    emit f->PumCatalogo()->aboutToShow();
    EXPECT_FALSE(f->MnuCrear()->isVisible());
    EXPECT_FALSE(f->MnuImportar()->isVisible());
    EXPECT_GT(f->Tabla(TFrmPsEInvoicingCatalog::kPaginaMediosPago)->RecordCount(), 0);

    // "Modificar" on an empty catalog.
    f->MostrarPagina(0);
    emit f->PumCatalogo()->aboutToShow();
    EXPECT_TRUE(f->MnuModificar()->isVisible());
    f->MnuModificar()->trigger();
    Esperar();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_EQ(mensajes_[0], u"Información | No existen registros que se puedan modificar.");

    // Another screen's posted, uncommitted edit.
    Ejecutar(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('900004', 'EVA')"));
    auto* contactos = Contactos();
    ASSERT_NE(contactos, nullptr);
    Elegir(contactos, QStringLiteral("900004"));
    contactos->Modelo().setData(contactos->Modelo().index(contactos->Clientes().FilaActual(), 7),
                                QStringLiteral("eva@x.co"));
    ASSERT_TRUE(contactos->PostarEdicion());
    f = Catalogos();
    ASSERT_NE(f, nullptr);
    f->MostrarPagina(3);

    // An empty field is refused; "Cancelar" drops the dialog's row only.
    mensajes_.clear();
    prueba::EnModalDe<TFrmPsEInvoicingCatalogInsertModify>([](TFrmPsEInvoicingCatalogInsertModify* d) {
        EXPECT_EQ(d->windowTitle(), u"Unidad de Medida Estándar");
        EXPECT_EQ(d->Controles().EdtCodigo->maxLength(), 4);
        QTest::keyClicks(d->Controles().EdtCodigo, QStringLiteral("KGM"));
        d->Controles().BtnAceptar->click();
        Esperar();
        d->Controles().BtnCancelar->click();
    });
    f->MnuCrear()->trigger();
    Esperar();
    EXPECT_EQ(
        mensajes_,
        QStringList{QStringLiteral("Información | Se deben diligenciar los campos para continuar con el proceso.")});
    EXPECT_EQ(f->Tabla(3)->RecordCount(), 0);

    // A code created through the dialog is stored active at once.
    prueba::EnModalDe<TFrmPsEInvoicingCatalogInsertModify>([](TFrmPsEInvoicingCatalogInsertModify* d) {
        prueba::Capturar(d, "codigo_catalogo.png");
        QTest::keyClicks(d->Controles().EdtCodigo, QStringLiteral("KGM"));
        QTest::keyClick(d->Controles().EdtCodigo, Qt::Key_Return);
        QTest::keyClicks(d->Controles().EdtDescripcion, QStringLiteral("kilo"));
        d->Controles().BtnAceptar->click();
    });
    f->MnuCrear()->trigger();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUQ_CODE||'|'||FUQ_CODE_UNIT||'|'||FUQ_ACTIVE||FUQ_CREATED_BY_USER FROM "
                                   "FEL_UNITS_QUANTITY")),
              u"1|KGM|SS");

    // "Modificar" edits the current row with its code fixed.
    prueba::EnModalDe<TFrmPsEInvoicingCatalogInsertModify>([](TFrmPsEInvoicingCatalogInsertModify* d) {
        EXPECT_FALSE(d->Controles().EdtCodigo->isEnabled());
        EXPECT_EQ(d->Controles().EdtCodigo->text(), u"KGM");
        d->Controles().EdtDescripcion->setText(QStringLiteral("kilogramo"));
        d->Controles().BtnAceptar->click();
    });
    f->MnuModificar()->trigger();
    Esperar();
    EXPECT_EQ(Filas(QStringLiteral("SELECT FUQ_CODE_UNIT||'|'||FUQ_DESCRIPCION FROM FEL_UNITS_QUANTITY")),
              QStringList{QStringLiteral("KGM|kilogramo")});

    // "Exportar a ..." of the page, as text.
    const QString exportado = carpeta_ + QStringLiteral("/unidades.txt");
    prueba::EnModalDe<TFrmExportarGrilla>([exportado](TFrmExportarGrilla* d) {
        d->SetFormato(FormatoExportacion::Texto);
        d->SetArchivo(exportado);
        d->BtnAceptarClick();
        d->reject();
    });
    f->MnuExportar()->trigger();
    Esperar();
    EXPECT_EQ(prueba::LeerArchivo(exportado),
              prueba::LeerArchivo(QStringLiteral(ESPERADO_DIR "/catalogo_unidades.txt")));

    // "Activo" unchecked in the list and the screen closed: "N".
    const QModelIndex activo = f->Modelo(3).index(0, 2);
    EXPECT_EQ(f->Modelo(3).data(activo, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    ASSERT_TRUE(f->Modelo(3).setData(activo, int(Qt::Unchecked), Qt::CheckStateRole));
    f->Cerrar();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT FUQ_ACTIVE FROM FEL_UNITS_QUANTITY")), u"N");

    // The contact screen's edit survived the dialog's "Cancelar".
    contactos->Cerrar();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CORREO_CONTACTO FROM CLIENTE WHERE IDENTIFICACION = '900004'")),
              u"eva@x.co");
}

}  // namespace
