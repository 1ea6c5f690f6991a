// The relay's text rules and the status texts of both modes, run in-process
// against the loopback fake provider with a window that records.
#include "relay/ModosRelay.h"
#include "relay/ServiciosHTTPs.h"
#include "tests/relay/ProveedorFalso.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Every result ends in exactly one slash and has its runs of slashes collapsed wherever they
// stand, so "//srv/relay" gives "/srv/relay/". A relative path stays relative, "relay" becoming
// "relay/", but an empty path becomes "/", which is the root and not the current folder.
TEST(ServiciosHTTPs, NormalizarRuta) {
    const struct {
        const char* ruta;
        const char* esperada;
    } casos[] = {
        {"/srv/relay", "/srv/relay/"},
        {"/srv/relay/", "/srv/relay/"},
        {"/srv//relay//", "/srv/relay/"},
        {"//srv/relay", "/srv/relay/"},
        {"/srv/relay///", "/srv/relay/"},
        {"relay", "relay/"},
        {"", "/"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NormalizarRuta(QString::fromUtf8(c.ruta)), QString::fromUtf8(c.esperada)) << c.ruta;
}

TEST(ServiciosHTTPs, CadenaJsonEscapaSoloComillasBarraYControles) {
    const struct {
        QString texto;
        QString esperado;
    } casos[] = {
        {QStringLiteral("cl\"ave"), QStringLiteral("\"cl\\\"ave\"")},
        {QStringLiteral("C:\\docs\\"), QStringLiteral("\"C:\\\\docs\\\\\"")},
        {QStringLiteral("a\tb\r\nc\bd\fe"), QStringLiteral("\"a\\tb\\r\\nc\\bd\\fe\"")},
        {QString(QChar(1)) + QChar(0x1f), QStringLiteral("\"\\u0001\\u001f\"")},
        {QStringLiteral("a/b ñ é 100%"), QStringLiteral("\"a/b ñ é 100%\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CadenaJson(c.texto), c.esperado) << c.texto.toStdString();
}

TEST(ServiciosHTTPs, ReglasDeArgumentosYNombres) {
    // An empty argument is dropped but a single blank is kept, so the filter tests for emptiness
    // without trimming. The arguments after a dropped one move up: "x" goes from index 3 to index
    // 2.
    EXPECT_EQ(ArgumentosRelay({QStringLiteral("-adquiriente"), QString(), QStringLiteral(" "), QStringLiteral("x")}),
              (QStringList{QStringLiteral("-adquiriente"), QStringLiteral(" "), QStringLiteral("x")}));
    // Only the ends are trimmed; the blank inside the number stays.
    EXPECT_EQ(RecortarBlancos(QStringLiteral("\t 900 123 \r\n")), QStringLiteral("900 123"));
    // Qt compares a null and an empty QString as equal, so either result passes here.
    EXPECT_EQ(RecortarBlancos(QStringLiteral("   ")), QString());
    const struct {
        const char* nombre;
        // True when the name holds a slash or is "..", and so could lead out of the folder. A
        // single dot or a blank inside a name is allowed, as in "FAC.001".
        bool fuera;
    } nombres[] = {{"900123", false}, {"FAC 001", false}, {"FAC.001", false}, {"../x", true},
                   {"a/b", true},     {"..", true},       {"/etc/x", true}};
    for (const auto& n : nombres)
        EXPECT_EQ(NombreFueraDeCarpeta(QString::fromUtf8(n.nombre)), n.fuera) << n.nombre;
}

class FormaQueAnota : public TFormaProceso {
public:
    // Both callbacks write to this one list, each with its own prefix, so a test checks the order
    // of statuses and messages together, and an unexpected error message breaks the comparison.
    QStringList anotado;
    void setEstadoProceso(const QString& pEstado) override { anotado << QStringLiteral("estado:") + pEstado; }
    void setErrorApp(const QString& pMensaje) override { anotado << QStringLiteral("mensaje:") + pMensaje; }
};

class Estados : public ::testing::Test {
protected:
    // Must run before EjecutarSolicitud, because the environment variables set here send both
    // modes to the fake provider. The keys of the script are URL paths that begin with the mode's
    // name, which matches the Base address given to each variable.
    void Preparar(const QMap<QString, std::vector<prueba::RespuestaFalsa>>& guion) {
        dir_ = prueba::CarpetaPrueba();
        proveedor_ = std::make_unique<prueba::ProveedorFalso>(dir_ + QStringLiteral("/proveedor"), guion);
        qputenv("DOCRELAY_URL_PRODUCCION", proveedor_->Base(QStringLiteral("produccion")).toUtf8());
        qputenv("DOCRELAY_URL_PRUEBAS", proveedor_->Base(QStringLiteral("pruebas")).toUtf8());
        qputenv("DOCRELAY_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    }
    // The environment belongs to the whole process, so a value left behind would point later tests
    // at a provider that is destroyed with this fixture.
    void TearDown() override {
        qunsetenv("DOCRELAY_URL_PRODUCCION");
        qunsetenv("DOCRELAY_URL_PRUEBAS");
        qunsetenv("DOCRELAY_CA_FILE");
    }
    QString dir_;
    std::unique_ptr<prueba::ProveedorFalso> proveedor_;
};

const prueba::RespuestaFalsa kToken{200, "{\"access_token\":\"t\"}", 0};

TEST_F(Estados, Consulta) {
    Preparar({{QStringLiteral("/produccion/api/login/authenticate"), {kToken}},
              {QStringLiteral("/produccion/api/ConsultaAdquirente"), {{200, "{}", 0}}}});
    FormaQueAnota forma;
    // Answers are scripted only under /produccion, so the query has to go there for both the login
    // and the lookup.
    EjecutarSolicitud({QStringLiteral("-adquiriente"), dir_, QStringLiteral("u"), QStringLiteral("p"),
                       QStringLiteral("13"), QStringLiteral("1")},
                      forma);
    EXPECT_EQ(forma.anotado, (QStringList{QStringLiteral("estado:... Verificado información ..."),
                                          QStringLiteral("estado: ...Solicitando autorización... "),
                                          QStringLiteral("estado: ...Consultando información... ")}));
}

// A '%' or a "%d" in the document name is text, not a placeholder.
TEST_F(Estados, TimbrarCuentaCincoPasosConElNombreSinCambios) {
    Preparar({{QStringLiteral("/pruebas/api/login/authenticate"), {kToken}},
              {QStringLiteral("/pruebas/api/GeneraFE"),
               {{200, "{\"ResponseCode\":\"0\",\"Comprobante\":{\"XmlenZip\":\"\"}}", 0}}}});
    // The name holds a percent sign before a blank and a "%d", both of which would be damaged if
    // the name were ever used as a format string.
    const QString documento = QStringLiteral("100% FAC %d");
    prueba::EscribirBytes(dir_ + u'/' + documento + QStringLiteral(".xml"), "<Invoice/>");
    FormaQueAnota forma;
    EjecutarSolicitud(
        {QStringLiteral("-timbrar"), dir_, documento, QStringLiteral("900"), QStringLiteral("u"), QStringLiteral("p")},
        forma);
    QStringList esperado{QStringLiteral("estado:... Verificado información ...")};
    // QString::arg replaces only numbered markers, so the "%d" and the "100% " of the expected
    // text survive while %1 takes the step: the third entry ends in "(Paso 3 de 5 ) ...".
    for (int paso = 1; paso <= 5; ++paso)
        esperado << QStringLiteral("estado:... Enviando el documento 100% FAC %d (Paso %1 de 5 ) ...").arg(paso);
    EXPECT_EQ(forma.anotado, esperado);
    // The answer file drops the blanks of the document name, while the status texts above keep
    // them.
    EXPECT_EQ(prueba::LeerBytes(dir_ + QStringLiteral("/100%FAC%d.rta")), QByteArray("{}\r\n"));
}

}  // namespace
