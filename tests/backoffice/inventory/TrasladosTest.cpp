// Transfers between stores without their windows, on two copies of the
// shared store (store 1 sends, store 2 receives): the transfer out's lines
// as the database stores them, its finishing under the type's lock and its
// file (golden bytes), the file kept back when the commit fails, the mail to
// a loopback SMTP sink, the import rows of transfer-out lines, and the
// receipt: its checks, its numbering under the ET type's lock, its lines
// numbered in reading order, and two clients receiving at once through the
// loopback server.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/Importacion.h"
#include "backoffice/interchange/ImportacionEntradaTraslado.h"
#include "backoffice/inventory/ArchivoTraslado.h"
#include "backoffice/inventory/CatalogoImportacion.h"
#include "backoffice/inventory/ListaProductosInventario.h"
#include "backoffice/inventory/SalidaTraslado.h"
#include "printing/UntSendMail.h"
#include "tests/backoffice/core/DosClientes.h"
#include "tests/backoffice/inventory/TiendaInventario.h"
#include "tests/backoffice/reports/Esperados.h"
#include "tests/printing/CorreoPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <future>
#include <map>
#include <string>

using namespace datos;

namespace {

// Sends goods from one store database and receives them in another, checking what each end stores.
// The sending side fills a TSalidaTraslado inside an open transaction, finishes it with Terminar
// and only then commits through ConfirmarSalidaTraslado, which leaves the text file. The receiving
// side loads such a file into a memory dataset whose BeforePost checks each row, then numbers and
// stores the accepted rows. A rejected row adds a line to an error list and does not stop the
// rest. The two ends share nothing but the file.
const QDate kDia(2024, 3, 5);

// EXPECT is used because a function that returns a value cannot hold an ASSERT; if the file does
// not open, the failure is recorded and the bytes come back empty.
QByteArray BytesArchivo(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return f.readAll();
}

// A store copy with the inventory tests' catalog, the directory (1 CENTRO,
// 2 NORTE, 3 SUR) and, at store 1, stock of ARROZ (20 at 100) and PANELA
// (10 at 50) from 1 March 2024.
void PrepararTienda(const QString& ruta, int almacen) {
    prueba::CopiarBase(prueba::Base::Tienda, ruta);
    QStringList s = prueba::SentenciasTiendaInventario();
    // The statement has no WHERE: it renumbers the store the copy belongs to, which is what makes
    // one copy the sender and the other the receiver.
    s << QStringLiteral("UPDATE ALMACEN SET CODIGO = %1").arg(almacen)
      << QStringLiteral("INSERT INTO DIRECTORIO (CODIGO, DESCRIPCION) VALUES (1, 'CENTRO')")
      << QStringLiteral("INSERT INTO DIRECTORIO (CODIGO, DESCRIPCION) VALUES (2, 'NORTE')")
      << QStringLiteral("INSERT INTO DIRECTORIO (CODIGO, DESCRIPCION) VALUES (3, 'SUR')");
    if (almacen == 1)
        s << prueba::MovimientoDirecto(QStringLiteral("EB  00000050"), QDate(2024, 3, 1), 100, "E", "EB", 20, 100)
          << prueba::MovimientoDirecto(QStringLiteral("EB  00000050"), QDate(2024, 3, 1), 101, "E", "EB", 10, 50, 2);
    for (const QString& sql : s)
        prueba::Ejecutar(ruta, sql);
}

// Holds both stores open at once, with the helpers to build a transfer at store 1 and to receive
// one at store 2.
class Traslados : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        uno_ = carpeta_ + QStringLiteral("/tienda1.pjq");
        dos_ = carpeta_ + QStringLiteral("/tienda2.pjq");
        // The copies are filled through their paths before the connections below are opened.
        PrepararTienda(uno_, 1);
        PrepararTienda(dos_, 2);
        db1_.Open(prueba::ConexionLocal(uno_));
        db2_.Open(prueba::ConexionLocal(dos_));
        tr1_ = NuevaTransaccion(db1_);
        // Reads go through their own transaction, so rolling back or committing the document in
        // tr1_ does not disturb them.
        lectura1_ = NuevaTransaccion(db1_);
        tr2_ = NuevaTransaccion(db2_);
        // Loaded once per test; Linea looks its products up in this list.
        CargarProductosInventario(*lectura1_, productos_);
    }
    void TearDown() override {
        // The transactions were started on these databases, so they are released before the
        // databases are closed.
        tr1_.reset();
        lectura1_.reset();
        tr2_.reset();
        db1_.Close();
        db2_.Close();
        PruebaConMensajes::TearDown();
    }
    static std::unique_ptr<fb::Transaction> NuevaTransaccion(fb::Database& db) {
        // Read committed lets a transaction see what others have committed meanwhile. Without
        // waiting, a lock conflict raises an error at once instead of hanging the test.
        auto t = std::make_unique<fb::Transaction>(db, fb::Transaction::Modo::LecturaConfirmada,
                                                   fb::Transaction::kSinEspera);
        t->StartTransaction();
        return t;
    }

    // A transfer out of store 1 of the "ST" type dated kDia, its lines open.
    std::unique_ptr<TSalidaTraslado> Salida() {
        auto d = std::make_unique<TSalidaTraslado>(*tr1_, *lectura1_);
        // The seed statements do not insert "ST", so the type comes from the shared store. Its
        // class and next number are copied into the document.
        const TTipoDocumentoInventario t = LeerTipoDocumento(*tr1_, QStringLiteral("ST"));
        d->Almacen = 1;
        d->Tipo = t.Tipo;
        // This number is only the one current when the document is begun; Terminar checks it
        // again, and another document may have taken it by then.
        d->Consecutivo = t.Consecutivo;
        d->Clase = t.Clase;
        d->Fecha = kDia;
        d->Concepto = QStringLiteral("TRASLADO SEMANAL");
        d->PrimerDestino = 2;
        // Called last, once the header fields that the lines belong to are filled.
        d->IniciarLineas();
        return d;
    }
    // The product into the current line with its quantity and destination,
    // posted, and a new line started.
    void Linea(TSalidaTraslado& d, int codigo, double cantidad, int destino) {
        // CopiarProducto takes the list's current record, so the product must be located first.
        ASSERT_TRUE(productos_.Locate(QStringLiteral("CODIGO"), {codigo}));
        d.CopiarProducto(productos_);
        // Quantities are typed positive; the database turns them negative when the line is stored.
        d.CdsCaptura.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        d.CdsCaptura.FieldByName(QStringLiteral("ALMACEN_DESTINO")).SetAsInteger(destino);
        d.CdsCaptura.Post();
        // This leaves a blank line open at the end, as on the screen. It does not reach the
        // document: two calls followed by Terminar store two rows.
        d.CdsCaptura.Append();
    }
    // The transfer of the Done-when case: 5 ARROZ to store 2, 2 PANELA to store 3.
    std::unique_ptr<TSalidaTraslado> SalidaTerminada() {
        // The result is finished but not yet committed: the caller still has to pass it to
        // ConfirmarSalidaTraslado together with the commit.
        auto d = Salida();
        Linea(*d, 100, 5, 2);
        Linea(*d, 101, 2, 3);
        EXPECT_EQ(d->Terminar(false, kDia), TSalidaTraslado::TGuardado::Guardado);
        return d;
    }

    // What the receipt import of store 2 reads and stores.
    struct Recepcion {
        // The order of use is Leer, then Guardar. The BeforePost handler keeps a pointer to this
        // object, so a Recepcion must stay where it was built and not be copied or moved.
        explicit Recepcion(fb::Transaction& t) : tr(t), catalogo(t, 2) {
            r.Almacen = 2;
            // The receipt's type is looked up rather than fixed, and both the row checks and the
            // stored number depend on it.
            r.Tipo = PrimerTipoEntradaTraslado(t);
            DefinirImportacionEntradaTraslado(cds);
            // Set before any row is loaded, so each row is checked as it is posted and a rejected
            // one does not stay in the dataset.
            cds.BeforePost = [this](TDataSet& fila) { RevisarFilaEntradaTraslado(fila, r, catalogo); };
            cds.CreateDataSet();
            grabacion = std::make_unique<TGrabacionEntradaTraslado>(t, 2, r.Tipo.Tipo);
        }
        // The writer is released before the dataset, the catalog and the rest of the object.
        ~Recepcion() { grabacion.reset(); }
        void Leer(const QString& ruta) {
            const TContenidoImportacion c = LeerArchivoImportacion(ruta, OrigenPorExtension(ruta));
            // Passed by reference and advanced while loading. The error handler reads it at the
            // moment of the error, so the message names the right line, counted from 1.
            int linea = 0;
            LlenarImportacion(cds, c, TFormatosImportacion{}, linea,
                              {[&](const QString& m) { errores << LineaErrorImportacion(linea, m); }, {}});
        }
        // Iniciar takes the number, Grabar stores one line for each accepted row and Terminar
        // closes the document. Nothing is final until the commit, and CommitRetaining leaves the
        // transaction usable for a further receipt.
        void Guardar() {
            grabacion->Iniciar();
            for (cds.First(); !cds.Eof(); cds.Next())
                grabacion->Grabar(cds);
            grabacion->Terminar();
            tr.CommitRetaining();
        }
        fb::Transaction& tr;
        TCatalogoImportacionBD catalogo;
        TRecepcionTraslado r;
        TClientDataSet cds;
        QStringList errores;
        std::unique_ptr<TGrabacionEntradaTraslado> grabacion;
    };

    // The file is closed when f goes out of scope, so it is complete by the time the caller uses
    // the path. A second call with the same name replaces the contents.
    QString Archivo(const QByteArray& contenido, const QString& nombre = QStringLiteral("recibir.txt")) {
        const QString ruta = carpeta_ + u'/' + nombre;
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return ruta;
    }
    // Rows come back as text with the columns joined by "|", ordered by document and line, so they
    // can be compared as a list.
    QStringList Lineas2(const QString& columnas = QStringLiteral(
                            "DOCUMENTO, CONSECUTIVO, CODIGO, CANTIDAD, VALOR_TOTAL, CLASE, TIPO, DOCUMENTO_ORIGEN, "
                            "ALMACEN_ORIGEN, ALMACEN_DESTINO")) {
        return prueba::Filas(db2_, QStringLiteral("SELECT ") + columnas +
                                       QStringLiteral(" FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'ET' "
                                                      "ORDER BY DOCUMENTO, CONSECUTIVO"));
    }
    // The number the next receipt would take, not that of the last one stored.
    QString ConsecutivoET() {
        return prueba::Valor(db2_, QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'ET'"));
    }

    QString uno_, dos_;
    // Declared before the transactions, so that they are also destroyed after them.
    fb::Database db1_, db2_;
    std::unique_ptr<fb::Transaction> tr1_, lectura1_, tr2_;
    TClientDataSet productos_;
};

TEST_F(Traslados, LasLineasMuestranLoQueGuardoLaBase) {
    auto d = Salida();
    Linea(*d, 100, 5, 2);
    Linea(*d, 101, 2, 3);
    TClientDataSet& c = d->CdsCaptura;
    c.First();
    // The typed 5 reads back as -5: the dataset shows the row as the database left it, not as it
    // was entered.
    EXPECT_EQ(c.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), -5);
    // The cost is that of the stock, which came in at 100, and the value is 5 * 100 = 500, kept
    // positive although the quantity is negative.
    EXPECT_EQ(c.FieldByName(QStringLiteral("COSTO_UNITARIO")).AsCurrency(), Moneda(QStringLiteral("100")));
    EXPECT_EQ(c.FieldByName(QStringLiteral("VALOR_TOTAL")).AsCurrency(), Moneda(QStringLiteral("500")));
    c.Next();
    EXPECT_EQ(c.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), -2);
    EXPECT_EQ(c.FieldByName(QStringLiteral("ALMACEN_DESTINO")).AsInteger(), 3);
    // A new line takes the last destination.
    c.Last();
    EXPECT_EQ(c.FieldByName(QStringLiteral("ALMACEN_DESTINO")).AsInteger(), 3);
    // Written in the screen's transaction only: nobody else sees them yet.
    EXPECT_EQ(prueba::Valor(uno_, QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'ST'")),
              u"0");
    // Leaving without finishing leaves no line.
    tr1_->Rollback();
    EXPECT_EQ(prueba::Valor(db1_, QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'ST'")),
              u"0");
}

TEST_F(Traslados, TerminadaEscribeElArchivoEsperado) {
    auto d = SalidaTerminada();
    const QString ruta = carpeta_ + QStringLiteral("/traslado.txt");
    // The commit is passed in as a function, so that ConfirmarSalidaTraslado can decide what
    // happens to the file according to whether it succeeds.
    ConfirmarSalidaTraslado(*d, ruta, [this] { tr1_->CommitRetaining(); });
    prueba::CompararConEsperado(QString::fromLatin1(BytesArchivo(ruta)), QStringLiteral("traslado_tiendas.txt"));
    // Read through the path rather than through tr1_, which shows that the new number was really
    // committed.
    EXPECT_EQ(prueba::Valor(uno_, QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'ST'")),
              u"00000002");
    EXPECT_EQ(prueba::Filas(uno_, QStringLiteral("SELECT CODIGO, CANTIDAD, ALMACEN_DESTINO FROM "
                                                 "TRANSACCIONES_INVENTARIO WHERE TIPO = 'ST' ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("100|-5|2"), QStringLiteral("101|-2|3")}));
    // The working name next to the file must be gone once the transfer is confirmed.
    EXPECT_FALSE(QFile::exists(ruta + QStringLiteral(".pendiente")));
}

// The file was written and mailed before the commit: a failed commit left
// the other store a transfer that never happened.
TEST_F(Traslados, UnCommitFallidoNoDejaArchivo) {
    auto d = SalidaTerminada();
    const QString ruta = carpeta_ + QStringLiteral("/trasl.txt");
    // The callback stands for a commit that the database refuses; its error must reach the caller
    // with its message unchanged.
    const QString mensaje = prueba::MensajeDeError(
        [&] { ConfirmarSalidaTraslado(*d, ruta, [] { throw fb::Error(QStringLiteral("commit refused")); }); });
    EXPECT_EQ(mensaje, u"commit refused");
    EXPECT_FALSE(QFile::exists(ruta));
    // Neither the final file nor the one under the working name may remain, or it could be taken
    // for a valid transfer.
    EXPECT_FALSE(QFile::exists(ruta + QStringLiteral(".pendiente")));
}

// The number was not re-checked at finishing: a document stored meanwhile under it was joined.
TEST_F(Traslados, ElNumeroSeVerificaBajoElBloqueoDelTipo) {
    auto d = Salida();
    Linea(*d, 100, 1, 2);
    // The other document is dated a day earlier, so the two would not clash on a key that includes
    // the date. It is the number alone that has to be found in use.
    prueba::Ejecutar(uno_,
                     prueba::MovimientoDirecto(QStringLiteral("ST  00000001"), kDia.addDays(-1), 101, "S", "ST", 1, 0));
    EXPECT_EQ(d->Terminar(false, kDia), TSalidaTraslado::TGuardado::ConsecutivoEnUso);
    // Nothing moved: the type keeps its consecutive.
    EXPECT_EQ(prueba::Valor(db1_, QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'ST'")),
              u"00000001");
}

TEST_F(Traslados, SinExistenciaNoSeTermina) {
    auto d = Salida();
    // Either ARROZ line fits the 20 in stock, but together they ask for 15 + 10 = 25. The check
    // must therefore add up a product's lines across destinations. The single PANELA is covered by
    // its 10 and is not reported.
    Linea(*d, 100, 15, 2);
    Linea(*d, 100, 10, 3);
    Linea(*d, 101, 1, 2);
    ASSERT_EQ(d->Terminar(true, QDate::currentDate()), TSalidaTraslado::TGuardado::SinExistencia);
    // An ASSERT, because constFirst below needs a list that is not empty.
    ASSERT_EQ(d->Faltantes().size(), 1);
    EXPECT_EQ(d->Faltantes().constFirst().Codigo, 100);
    // The quantity reported is the total asked for, 25, not the 5 that are lacking.
    EXPECT_EQ(d->Faltantes().constFirst().Cantidad, Moneda(QStringLiteral("25")));
}

// valor is pasted into the SQL as it stands, so text carries its own quotes and NULL can be given
// bare.
struct CasoMetodo {
    const char* valor;
    TMetodoTrasferencia metodo;
};

// Only '1' and '3' select a method; NULL and '2' both mean none.
TEST_F(Traslados, MetodoDeTrasferencia) {
    for (const CasoMetodo& c :
         {CasoMetodo{"NULL", TMetodoTrasferencia::Ninguno}, CasoMetodo{"'2'", TMetodoTrasferencia::Ninguno},
          CasoMetodo{"'1'", TMetodoTrasferencia::ArchivoYCorreo},
          CasoMetodo{"'3'", TMetodoTrasferencia::SoloArchivo}}) {
        // The update stays uncommitted, and the value is read back through the same transaction.
        db1_.ExecuteImmediate(*tr1_, QStringLiteral("UPDATE PARAMETROS_GENERALES SET PARAMETROS_TRASFERENCIA = ") +
                                         QLatin1String(c.valor));
        EXPECT_EQ(LeerMetodoTrasferencia(*tr1_), c.metodo) << c.valor;
    }
}

TEST_F(Traslados, ElArchivoSeEnviaPorCorreo) {
    // The sink uses a test certificate, so the mail client must be given it before connecting. The
    // variable belongs to the whole process and is removed at the end of the test.
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    const prueba::SumideroSmtp sumidero(carpeta_ + QStringLiteral("/sumidero"), prueba::SumideroSmtp::Tls::StartTls);
    ASSERT_TRUE(sumidero.Listo());
    auto d = SalidaTerminada();
    const QString ruta = carpeta_ + QStringLiteral("/traslado.txt");
    ConfirmarSalidaTraslado(*d, ruta, [this] { tr1_->CommitRetaining(); });
    prueba::AjustesCorreo ajustes;
    // The port is only known once the sink is running, so it is copied into the settings before
    // they are stored.
    ajustes.puerto = sumidero.Puerto();
    prueba::ConfigurarCorreo(db1_, ajustes);
    TFrmSendMail correo;
    // The mail settings are read in a transaction begun after they were stored.
    fb::Transaction tr(db1_);
    // An empty result means the mail was sent; otherwise the text is the message for the user.
    EXPECT_EQ(EnviarArchivoTraslado(tr, correo, QStringLiteral("norte@tienda.example"), kAsuntoCorreoTraslado,
                                    MensajeCorreoTraslado().join(u'\n'), ruta),
              QString());
    // Waits for the mail and gets the path where the sink stored it. The message is searched as
    // raw text, so the attachment is looked for as base64, and only by its first 60 characters,
    // because MIME breaks encoded lines at 76.
    const QString recibido = QString::fromUtf8(BytesArchivo(sumidero.EsperarCorreo()));
    EXPECT_TRUE(recibido.contains(QStringLiteral("Subject: Archivo de salida por traslado.")))
        << recibido.toStdString();
    EXPECT_TRUE(recibido.contains(QStringLiteral("filename=\"traslado.txt\""))) << recibido.toStdString();
    // The attachment is the file as written.
    EXPECT_TRUE(recibido.contains(QString::fromLatin1(BytesArchivo(ruta).toBase64().left(60))))
        << recibido.toStdString();
    // Without a HOST nothing is sent.
    ajustes.host.clear();
    prueba::ConfigurarCorreo(db1_, ajustes);
    // With no host configured the function returns its message instead of throwing, and the
    // transfer file stays where it is.
    EXPECT_EQ(EnviarArchivoTraslado(tr, correo, QStringLiteral("norte@tienda.example"), kAsuntoCorreoTraslado,
                                    QString(), ruta),
              kMensajeSinCorreo);
    qunsetenv("QUORVI_CA_FILE");
}

TEST_F(Traslados, RecibidoEnLaOtraTienda) {
    auto d = SalidaTerminada();
    const QString ruta = carpeta_ + QStringLiteral("/traslado.txt");
    ConfirmarSalidaTraslado(*d, ruta, [this] { tr1_->CommitRetaining(); });
    Recepcion r(*tr2_);
    // The type is padded to four characters and followed by eight digits, which gives "ET
    // 00000001".
    ASSERT_EQ(r.r.Numero(), u"ET  00000001");
    r.Leer(ruta);
    // The file carries the lines for both destinations. The PANELA line goes to store 3, so store
    // 2 reports it and still accepts the ARROZ line.
    EXPECT_EQ(r.errores, QStringList{QStringLiteral("Linea No 2: El registro pertenece a otro almacen  '3'")});
    r.Guardar();
    // The exit of -5 becomes an entry of 5 with class E and type ET. The sender's number and store
    // are kept in the origin columns, so the receipt can be traced back.
    EXPECT_EQ(Lineas2(), QStringList{QStringLiteral("ET  00000001|1|100|5|500|E|ET|ST  00000001|1|2")});
    EXPECT_EQ(ConsecutivoET(), u"00000002");
    // Store 2 started without stock, so its balance on that day is just the 5 received.
    EXPECT_EQ(prueba::Valor(db2_, QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(100, 1, '2024-03-05')")), u"5");
}

// One row of the receipt's layout: the given columns, the others empty.
QByteArray FilaTraslado(const std::map<std::string, QString>& valores) {
    // A row that is accepted as it stands. Its figures agree with each other, 4 * 2.5 = 10, and
    // the quantity is negative, as a sending store writes it.
    static const std::map<std::string, QString> base = {
        {"DOCUMENTO", QStringLiteral("ST  00000009")},
        {"FECHA", QStringLiteral("05/03/2024")},
        {"ALMACEN", QStringLiteral("1")},
        {"NOMBRE", QStringLiteral("ARROZ")},
        {"CONCEPTO", QStringLiteral("TRASLADO")},
        {"CODIGO", QStringLiteral("100")},
        {"SUBCODIGO", QStringLiteral("1")},
        {"CLASE", QStringLiteral("S")},
        {"CANTIDAD", QStringLiteral("-4")},
        {"PRECIO_UNITARIO", QStringLiteral("2.5")},
        {"COSTO_UNITARIO", QStringLiteral("2.5")},
        {"VALOR_TOTAL", QStringLiteral("10")},
        {"CONSECUTIVO", QStringLiteral("1")},
        {"TIPO", QStringLiteral("ST")},
        {"NUMERO", QStringLiteral("00000009")},
        {"ALMACEN_DESTINO", QStringLiteral("2")},
    };
    QStringList celdas;
    // The layout decides which columns exist and in what order, so the row follows it if the
    // layout changes.
    for (const TCampoImportacion& c : DisenoImportacionEntradaTraslado()) {
        // A value given by the case wins even when it is empty, which is how a case blanks a
        // column. Columns in neither map, such as CLASE_QUORVI, stay empty.
        const auto it = valores.find(c.Nombre);
        const auto b = base.find(c.Nombre);
        celdas << (it != valores.end() ? it->second : b != base.end() ? b->second : QString());
    }
    return celdas.join(u';').toLatin1() + "\r\n";
}

// nombre becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. columnas and esperado count only when error is empty.
struct CasoRecepcion {
    const char* nombre;
    std::map<std::string, QString> valores;
    const char* error;     // the error list's line, or empty
    const char* columnas;  // what the stored line holds
    const char* esperado;
};

class RecepcionFilas : public Traslados, public ::testing::WithParamInterface<CasoRecepcion> {};

TEST_P(RecepcionFilas, SeComprueba) {
    const CasoRecepcion& c = GetParam();
    Recepcion r(*tr2_);
    r.Leer(Archivo(FilaTraslado(c.valores)));
    // Tests the first character: an empty text ends right there, so it means the row should be
    // accepted.
    if (*c.error) {
        // The messages contain accented letters, so they are read as UTF-8.
        EXPECT_EQ(r.errores, QStringList{QString::fromUtf8(c.error)});
        return;
    }
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join(u'\n').toStdString();
    r.Guardar();
    EXPECT_EQ(Lineas2(QString::fromLatin1(c.columnas)), QStringList{QString::fromLatin1(c.esperado)});
}

// The accepted cases show what is filled in or corrected. A value of 0 is worked out again as 4 *
// 2.5 = 10, an empty type gives the origin document the ET prefix, a line number of 0 is stored as
// 1, and ALMACEN_ORIGEN, when present, wins over ALMACEN. CLASE_QUORVI may be empty or 24, but 7
// is refused. The refused date, 31/12/2019, is the last day before the initial period, which makes
// it the boundary.
INSTANTIATE_TEST_SUITE_P(
    Traslados, RecepcionFilas,
    ::testing::Values(
        CasoRecepcion{"cantidad_negativa", {}, "", "CANTIDAD, CLASE, TIPO", "4|E|ET"},
        CasoRecepcion{"valor_cero", {{"VALOR_TOTAL", QStringLiteral("0")}}, "", "VALOR_TOTAL", "10"},
        CasoRecepcion{"tipo_sb",
                      {{"TIPO", QStringLiteral("SB")}},
                      "Linea No 1: El valor del campo tipo no es valido 'SB'",
                      "",
                      ""},
        CasoRecepcion{"tipo_vacio", {{"TIPO", QString()}}, "", "DOCUMENTO_ORIGEN", "ET  00000009"},
        CasoRecepcion{"clase_24",
                      {{"CLASE_QUORVI", QStringLiteral("24")}, {"CONSECUTIVO", QStringLiteral("0")}},
                      "",
                      "CONSECUTIVO, DOCUMENTO_ORIGEN",
                      "1|ST  00000009"},
        CasoRecepcion{"otra_clase",
                      {{"CLASE_QUORVI", QStringLiteral("7")}},
                      "Linea No 1: El registro no es valido para importarlo como entrada por traslado  'ET  00000001'",
                      "",
                      ""},
        CasoRecepcion{"otro_almacen",
                      {{"ALMACEN_DESTINO", QStringLiteral("3")}},
                      "Linea No 1: El registro pertenece a otro almacen  '3'",
                      "",
                      ""},
        CasoRecepcion{"sin_origen",
                      {{"ALMACEN", QStringLiteral("0")}},
                      "Linea No 1: El valor del campo almacen origen no es valido '0'",
                      "",
                      ""},
        CasoRecepcion{"origen_propio", {{"ALMACEN_ORIGEN", QStringLiteral("3")}}, "", "ALMACEN_ORIGEN", "3"},
        CasoRecepcion{"antes_del_periodo",
                      {{"FECHA", QStringLiteral("31/12/2019")}},
                      "Linea No 1: La fecha no puede ser menor a la fecha del periodo inicial '31/12/2019'",
                      "",
                      ""},
        CasoRecepcion{"sin_producto",
                      {{"CODIGO", QStringLiteral("555")}},
                      "Linea No 1: El artículo no se encuentra creado en la base de datos '555  1'",
                      "",
                      ""},
        CasoRecepcion{"sin_nombre",
                      {{"NOMBRE", QString()}},
                      "Linea No 1: El valor del campo nombre no debe ser vacio ''",
                      "",
                      ""},
        CasoRecepcion{"cantidad_cero",
                      {{"CANTIDAD", QStringLiteral("0")}},
                      "Linea No 1: El valor del campo cantidad no debe ser cero ó menor que cero '0'",
                      "",
                      ""},
        CasoRecepcion{"precio_cero",
                      {{"PRECIO_UNITARIO", QStringLiteral("0")}},
                      "Linea No 1: El valor del campo precio unitario no debe ser cero ó menor que cero '0'",
                      "",
                      ""},
        CasoRecepcion{"clase_mala",
                      {{"CLASE", QStringLiteral("X")}},
                      "Linea No 1: El valor del campo clase no es valido 'X'",
                      "",
                      ""}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(Traslados, DosRecepcionesSeguidasTomanNumerosSeguidos) {
    // The same file is received twice on purpose: each reading makes a new document with its own
    // number.
    const QString ruta = Archivo(FilaTraslado({}));
    for (const char* numero : {"ET  00000001", "ET  00000002"}) {
        // A new Recepcion in each turn, so the second one reads the consecutive that the first
        // left behind.
        Recepcion r(*tr2_);
        r.Leer(ruta);
        r.Guardar();
        EXPECT_EQ(r.grabacion->Numero(), QLatin1String(numero));
    }
    EXPECT_EQ(ConsecutivoET(), u"00000003");
}

// Lines kept their file numbers: two sending documents of one date collided
// on the key and the whole receipt failed.
TEST_F(Traslados, DosDocumentosDeUnaFechaSeRecibenEnteros) {
    // All three rows carry line number 1 in the file, and the last comes from another document of
    // the same date.
    const QString ruta = Archivo(
        FilaTraslado({}) + FilaTraslado({{"CODIGO", QStringLiteral("101")}, {"NOMBRE", QStringLiteral("PANELA")}}) +
        FilaTraslado({{"DOCUMENTO", QStringLiteral("ST  00000010")}, {"NUMERO", QStringLiteral("00000010")}}));
    Recepcion r(*tr2_);
    r.Leer(ruta);
    r.Guardar();
    // Lines are numbered 1, 2, 3 across the whole receipt, and each keeps the document it came
    // from.
    EXPECT_EQ(Lineas2(QStringLiteral("CONSECUTIVO, CODIGO, DOCUMENTO_ORIGEN")),
              (QStringList{QStringLiteral("1|100|ST  00000009"), QStringLiteral("2|101|ST  00000009"),
                           QStringLiteral("3|100|ST  00000010")}));
}

TEST_F(Traslados, SinRegistrosAceptadosAvanzaElConsecutivo) {
    Recepcion r(*tr2_);
    // The only row is meant for store 3, so nothing is left to store.
    r.Leer(Archivo(FilaTraslado({{"ALMACEN_DESTINO", QStringLiteral("3")}})));
    r.Guardar();
    EXPECT_TRUE(Lineas2().isEmpty());
    // The number is used up even though no line was stored under it: the type goes from 1 to 2.
    EXPECT_EQ(ConsecutivoET(), u"00000002");
}

TEST_F(Traslados, SinTipoEntradaPorTraslado) {
    // Deleted and looked up in the same transaction, so no commit is needed.
    db2_.ExecuteImmediate(*tr2_, QStringLiteral("DELETE FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'ET'"));
    // A missing type is reported through Existe rather than by an error, so callers have to test
    // it before using the rest.
    EXPECT_FALSE(PrimerTipoEntradaTraslado(*tr2_).Existe);
}

TEST_F(Traslados, ArchivoIlegibleNoGuardaNada) {
    // A workbook cut short, named as what it is not.
    const QString ruta = Archivo(QByteArray("PK\x03\x04\x14\x00\x00\x00", 8), QStringLiteral("traslado.xlsx"));
    Recepcion r(*tr2_);
    // The extension selects the workbook reader, which fails before any row reaches the dataset.
    const QString mensaje = prueba::MensajeDeError([&] { r.Leer(ruta); });
    // Only the start of the message is compared, because what follows the colon is the reader's
    // own explanation.
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("No se pudo leer el archivo ") + ruta + QStringLiteral(": ")))
        << mensaje.toStdString();
    EXPECT_EQ(r.cds.RecordCount(), 0);
}

// An empty error means that the line should be accepted and then stored.
struct CasoLineaImportada {
    const char* nombre;
    std::map<std::string, QString> valores;
    const char* error;
};

class LineasImportadas : public Traslados, public ::testing::WithParamInterface<CasoLineaImportada> {};

// Checks one imported line and, when it is accepted, adds it to an open transfer to see how it is
// stored.
TEST_P(LineasImportadas, SeComprueban) {
    const CasoLineaImportada& c = GetParam();
    // The default line is valid. Its quantity is negative and its name differs from the catalog's,
    // so the stored row shows what became of both.
    std::map<std::string, QString> v = {{"CODIGO", QStringLiteral("100")},
                                        {"SUBCODIGO", QStringLiteral("1")},
                                        {"NOMBRE", QStringLiteral("ARROZ DEL ARCHIVO")},
                                        {"CANTIDAD", QStringLiteral("-3")},
                                        {"ALMACEN_DESTINO", QStringLiteral("2")}};
    for (const auto& [k, valor] : c.valores)
        v[k] = valor;
    QStringList celdas;
    // A column missing from the map is added by operator[] as an empty text, so it reaches the
    // file empty.
    for (const TCampoImportacion& campo : DisenoImportacionSalidaTraslado())
        celdas << v[campo.Nombre];
    TCatalogoImportacionBD catalogo(*lectura1_, 1);
    TClientDataSet cds;
    DefinirImportacionSalidaTraslado(cds);
    // The handler refers to the catalog, which is declared before the dataset and so outlives it.
    cds.BeforePost = [&](TDataSet& fila) {
        // The directory lookup is passed in as a function; here it reads store 1's directory,
        // which holds stores 1 to 3.
        RevisarFilaSalidaTraslado(fila, catalogo, [&](qint64 a) { return AlmacenEnDirectorio(*lectura1_, a); });
    };
    cds.CreateDataSet();
    QStringList errores;
    int linea = 0;
    LlenarImportacion(
        cds, LeerArchivoImportacion(Archivo(celdas.join(u';').toUtf8() + "\r\n"), TOrigenImportacion::Texto),
        TFormatosImportacion{}, linea, {[&](const QString& m) { errores << LineaErrorImportacion(linea, m); }, {}});
    if (*c.error) {
        EXPECT_EQ(errores, QStringList{QString::fromUtf8(c.error)});
        return;
    }
    ASSERT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
    // Loaded into an open transfer out whose first line is typed: that one stays.
    auto d = Salida();
    Linea(*d, 101, 1, 3);
    cds.First();
    // The checks have already turned the file's -3 into 3, and the database negates it again on
    // storing. The destination is given directly as 2.
    d->AgregarLinea(100, 1, cds.FieldByName(QStringLiteral("NOMBRE")).AsString(), {}, {},
                    cds.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 2);
    // The document is committed without being finished, only so that its lines can be read from
    // outside.
    tr1_->CommitRetaining();
    // The imported line follows the typed one as number 2. It keeps the name from the file instead
    // of the catalog's "ARROZ", takes 100 as its price and has no VAT rate, while the typed line
    // has the 19 of its product.
    EXPECT_EQ(
        prueba::Filas(db1_, QStringLiteral("SELECT CONSECUTIVO, CODIGO, NOMBRE, CANTIDAD, PRECIO_UNITARIO, "
                                           "TARIFA_IVA, ALMACEN_DESTINO FROM TRANSACCIONES_INVENTARIO WHERE "
                                           "TIPO = 'ST' ORDER BY CONSECUTIVO")),
        (QStringList{QStringLiteral("1|101|PANELA|-1|50|19|3"), QStringLiteral("2|100|ARROZ DEL ARCHIVO|-3|100||2")}));
}

// Destinations 9 and 0 give the same message, because neither is in the directory: an empty
// destination has no message of its own.
INSTANTIATE_TEST_SUITE_P(
    Traslados, LineasImportadas,
    ::testing::Values(CasoLineaImportada{"negativa_sale_positiva", {}, ""},
                      CasoLineaImportada{"destino_desconocido",
                                         {{"ALMACEN_DESTINO", QStringLiteral("9")}},
                                         "Linea No 1: El codigo del almacen destino no esta creado en la cartilla "
                                         "directorio  '9'"},
                      CasoLineaImportada{"sin_destino",
                                         {{"ALMACEN_DESTINO", QStringLiteral("0")}},
                                         "Linea No 1: El codigo del almacen destino no esta creado en la cartilla "
                                         "directorio  '0'"},
                      CasoLineaImportada{"sin_producto",
                                         {{"CODIGO", QStringLiteral("555")}},
                                         "Linea No 1: El artículo no se encuentra creado en la base de datos '555  1'"},
                      CasoLineaImportada{"cantidad_cero",
                                         {{"CANTIDAD", QStringLiteral("0")}},
                                         "Linea No 1: El valor del campo cantidad no debe ser cero ó menor que cero "
                                         "'0'"}),
    [](const auto& i) { return std::string(i.param.nombre); });

// The receipt's number was read when the screen opened and not reserved:
// two clients receiving at once took one number.
class DosRecepciones : public prueba::DosClientesBackroom {
protected:
    void Preparar() override {
        for (const QString& s : prueba::SentenciasTiendaInventario())
            prueba::Ejecutar(inst_.BaseTienda(), s);
        // The receiving store has to be number 2, the number the writers below are given.
        prueba::Ejecutar(inst_.BaseTienda(), QStringLiteral("UPDATE ALMACEN SET CODIGO = 2"));
    }
};

TEST_F(DosRecepciones, TomanNumerosDistintos) {
    // Two separate clients need the server, so the test depends on it being available.
    QUORVI_REQUIERE_SERVIDOR();
    auto recibir = [](TTransaccionPantalla& p) {
        fb::Transaction& t = p.Transaccion();
        auto g = std::make_unique<TGrabacionEntradaTraslado>(t, 2, QStringLiteral("ET"));
        return g;
    };
    auto a = recibir(*pa_);
    auto b = recibir(*pb_);
    // From here the first client holds the ET type until its transaction is confirmed.
    a->Iniciar();
    // The second waits while the first holds the type.
    auto segundo = std::async(std::launch::async, [&] {
        // This call blocks on the lock, so it runs on a thread of its own; otherwise the test
        // would never reach the lines that release it.
        b->Iniciar();
        b->Terminar();
    });
    // A timeout is the result wanted: the second client is still waiting after 300 ms. Had it been
    // let through, the status would be ready.
    EXPECT_EQ(segundo.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    a->Terminar();
    // The commit releases the type, and by then Terminar has already moved the consecutive, so the
    // second client reads 2 and not 1.
    pa_->Confirmar();
    // Waits for the thread and rethrows an error raised in it. Only after this may pb_ be used
    // from here.
    segundo.get();
    pb_->Confirmar();
    EXPECT_EQ(a->Numero(), u"ET  00000001");
    EXPECT_EQ(b->Numero(), u"ET  00000002");
    EXPECT_EQ(
        prueba::Valor(inst_.BaseTienda(), QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'ET'")),
        u"00000003");
    // The writers work on the screens' transactions, so they are released before the fixture takes
    // the screens down.
    a.reset();
    b.reset();
}

}  // namespace
