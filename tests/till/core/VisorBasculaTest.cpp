// The pole display and the scale's port on a started till, COM3 pointed at
// one end of a pseudo-terminal pair and the test reading the other: the
// parameter strings, the command-set and plain writes, and the display
// switched off after a failed write; the scale's reading against a fake
// scale answering from the other end.
#include "till/capture/VisorBascula.h"

#include "till/capture/EntradaLinea.h"

#include "common/FncQuorvi.h"
#include "platform/PuertoSerie.h"
#include "platform/Registro.h"
#include "tests/support/BasculaFalsa.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/till/core/CajaPrueba.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace {

// A started till whose COM3 is one end of a cable.
class CajaConCable : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        prueba::CajaIniciada::SetUp();
        par_ = std::make_unique<prueba::ParSerie>(carpeta_);
        ASSERT_TRUE(par_->Listo()) << "socat no creó el par";
        // This makes par_->A() the device behind COM3; the test, or a fake scale, opens par_->B().
        ASSERT_TRUE(par_->Conectar(3));
    }
    void TearDown() override {
        par_.reset();
        prueba::CajaIniciada::TearDown();
    }
    std::unique_ptr<prueba::ParSerie> par_;
};

class Visor : public CajaConCable {
protected:
    void SetUp() override {
        CajaConCable::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // par_ could be used while it is null.
        if (HasFatalFailure())
            return;
        otro_.setPortName(par_->B());
        ASSERT_TRUE(otro_.open(QIODevice::ReadWrite)) << otro_.errorString().toStdString();
        // PuertoLibre is 1 while the ports are free and 0 while one is held. It is a global, so it
        // is reset here in case an earlier test left it held.
        PuertoLibre = 1;
        // The display on COM3 at 9600 baud.
        Estacion(QStringLiteral("UPDATE CAJA SET PARAMETROS_VISOR = '2;6;3;2;0;3;'"));
    }
    void TearDown() override {
        otro_.close();
        // googletest calls TearDown even after SetUp has failed, so there may be no data module
        // yet.
        if (dm_)
            dm_->CmPrtDisplay.close();
        CajaConCable::TearDown();
    }
    // What reached the other end: cuantos bytes (waiting up to
    // kEsperaMaxima), or with 0 whatever came within a moment.
    QByteArray Recibido(qsizetype cuantos) {
        QByteArray r;
        const QDeadlineTimer plazo(cuantos > 0 ? prueba::kEsperaMaxima : 300);
        // With cuantos 0 the loop always runs its full 300 ms, so an empty result means that
        // nothing arrived in that time. With a positive count it stops once that many bytes are
        // in, and the last read may bring more.
        while ((cuantos == 0 || r.size() < cuantos) && !plazo.hasExpired())
            if (otro_.waitForReadyRead(50))
                r += otro_.readAll();
        return r;
    }

    QSerialPort otro_;
};

TEST_F(Visor, CadenasDeParametros) {
    const struct {
        bool display;
        const char* cadena;
        const char* puerto;  // COMn
        // The second field selects the speed: 6, 9 and 10 give 9600, 38400 and 57600, and 12 also
        // ends at 9600.
        qint32 baudios;
        // The sixth field selects the flow control: 0 software, 1 hardware, 3 none.
        QSerialPort::FlowControl flujo;
        // The scale's strings carry the decimal separator in the seventh field and the factor in
        // the eighth. With a point as separator 1,000 reads as one thousand, and a factor of 0
        // becomes 1.
        double factor;
        const char* comando;
    } casos[] = {
        {true, "2;10;3;2;0;1;", "COM3", 57600, QSerialPort::HardwareControl, 1, ""},
        {true, "0;12;3;2;0;3;", "COM1", 9600, QSerialPort::NoFlowControl, 1, ""},
        {true, "1;6;3;2;0;0;", "COM2", 9600, QSerialPort::SoftwareControl, 1, ""},
        {false, "0;6;3;2;0;3;.;1,000;", "COM1", 9600, QSerialPort::NoFlowControl, 1000, ""},
        {false, "0;6;3;2;0;3;.;0;P", "COM1", 9600, QSerialPort::NoFlowControl, 1, "P"},
        {false, "4;9;3;2;0;3;.;2.5;W\r", "COM5", 38400, QSerialPort::NoFlowControl, 2.5, "W\r"},
    };
    for (const auto& c : casos) {
        // The starting text shows that the call clears the command when the string has none, as in
        // the display's cases.
        QString comando = QStringLiteral("antes");
        ConfigurarPuerto(c.display, comando, QString::fromLatin1(c.cadena));
        QSerialPort& puerto = c.display ? dm_->CmPrtDisplay : dm_->PuertoBascula;
        // The first field and DispositivoPuerto count from 0 while COM names count from 1, so COM3
        // becomes 2.
        const int com = QString::fromLatin1(c.puerto).mid(3).toInt() - 1;
        // Qt names a port under /dev by its short name.
        EXPECT_TRUE(plataforma::DispositivoPuerto(com).endsWith(puerto.portName())) << c.cadena;
        EXPECT_EQ(puerto.baudRate(), c.baudios) << c.cadena;
        EXPECT_EQ(puerto.flowControl(), c.flujo) << c.cadena;
        EXPECT_DOUBLE_EQ(FactorBascula, c.factor) << c.cadena;
        EXPECT_EQ(comando, QString::fromLatin1(c.comando)) << c.cadena;
        EXPECT_TRUE(PuertoConfigurado(c.display));
    }
    EXPECT_EQ(plataforma::DispositivoPuerto(2), par_->A());

    // An empty string reads the till's row, then the device's default.
    QString comando;
    Estacion(QStringLiteral("UPDATE CAJA SET PARAMETROS_BASCULA = '0;6;3;2;0;3;,;10;Q'"));
    ConfigurarPuerto(false, comando, QString());
    EXPECT_EQ(comando, QStringLiteral("Q"));
    EXPECT_DOUBLE_EQ(FactorBascula, 10);
    EXPECT_EQ(SeparadorBascula, QStringLiteral(","));
    Estacion(QStringLiteral("UPDATE CAJA SET PARAMETROS_BASCULA = ''"));
    // The row is now empty too, so the defaults apply: the first serial port, a point as separator
    // and a factor of 1, which replace the comma and the 10 set just before.
    ConfigurarPuerto(false, comando, QString());
    EXPECT_EQ(dm_->PuertoBascula.portName(), QStringLiteral("ttyS0"));
    EXPECT_EQ(SeparadorBascula, QStringLiteral("."));
    EXPECT_DOUBLE_EQ(FactorBascula, 1);
    // A letter in the speed field throws, unlike the number 12 above, which is accepted.
    EXPECT_THROW(ConfigurarPuerto(false, comando, QStringLiteral("0;x;3;2;0;3;")), plataforma::ErrorPuertoSerie);
}

TEST_F(Visor, JuegoDeComandos) {
    bool activo = true;
    // The second line is empty, yet its selector and carriage return are still sent.
    EXPECT_TRUE(EnviarDisplay(activo, QStringLiteral("TOTAL 12.500"), u'I', QString(), u'I', QString(), 40, false));
    EXPECT_EQ(Recibido(22), QByteArray("\x0C\x1BQATOTAL 12.500\r\x1BQB\r"));
    EXPECT_TRUE(
        EnviarDisplay(activo, QStringLiteral("CAFE"), u'C', QStringLiteral("1.200"), u'D', QString(), 40, false));
    EXPECT_EQ(Recibido(16), QByteArray("\x0C\x1BQACAFE\r\x1BQB1.200\r"));
    EXPECT_TRUE(
        EnviarDisplay(activo, QStringLiteral("BIENVENIDOS"), u'C', QStringLiteral("no va"), u'C', QString(), 40, true));
    // With the last argument true a single line goes out under the selector D and the second text
    // is dropped: 1 byte of form feed, 3 of selector, 11 of text and 1 carriage return make 16.
    EXPECT_EQ(Recibido(16), QByteArray("\x0C\x1BQDBIENVENIDOS\r"));
    // Each write leaves the port closed and the ports free.
    EXPECT_FALSE(dm_->CmPrtDisplay.isOpen());
    EXPECT_EQ(PuertoLibre, 1);
    EXPECT_TRUE(activo);

    // Switched off, or with nothing to say: nothing is sent.
    EXPECT_FALSE(EnviarDisplay(activo, QString(), u'I', QString(), u'I', QString(), 40, false));
    activo = false;
    EXPECT_FALSE(EnviarDisplay(activo, QStringLiteral("X"), u'I', QString(), u'I', QString(), 40, false));
    EXPECT_FALSE(EnviarDisplayAlineado(activo, QStringLiteral("X"), u'I', QString(), u'I', QString(), 40));
    EXPECT_EQ(Recibido(0), QByteArray());
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(Visor, TextoAlineado) {
    bool activo = true;
    // The 40 columns are split into two halves of 20, each padded by its own alignment. A text of
    // 25 letters is cut to its first 20, so Z lands in column 21. With an empty second text the
    // first one gets the whole width: HASTA PRONTO has 12 letters, which leaves 14 spaces on each
    // side. An unknown alignment such as X drops its text and its half, so only the 20 columns of
    // HOY are sent.
    const struct {
        const char* texto1;
        char alineacion1;
        const char* texto2;
        char alineacion2;
        const char* esperado;
    } casos[] = {
        {"TOTAL", 'I', "12.500,00", 'D', "TOTAL                          12.500,00"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 'I', "Z", 'I', "ABCDEFGHIJKLMNOPQRSTZ                   "},
        {"HASTA PRONTO", 'C', "", 'I', "              HASTA PRONTO              "},
        {"GRACIAS", 'X', "HOY", 'D', "                 HOY"},
    };
    for (const auto& c : casos) {
        const QByteArray esperado(c.esperado);
        EXPECT_TRUE(EnviarDisplayAlineado(activo, QString::fromLatin1(c.texto1), QChar(c.alineacion1),
                                          QString::fromLatin1(c.texto2), QChar(c.alineacion2), QString(), 40));
        EXPECT_EQ(Recibido(esperado.size()), esperado) << c.texto1;
    }
    // Each case read just the length it expected, so bytes left over from the last one would show
    // up here.
    EXPECT_EQ(Recibido(0), QByteArray());
}

TEST_F(Visor, FalloApagaElVisorYAvisaUnaVez) {
    // A letter where the data bits go: the port cannot be configured.
    Estacion(QStringLiteral("UPDATE CAJA SET PARAMETROS_VISOR = '2;6;x;2;0;3;'"));
    bool activo = true;
    EXPECT_FALSE(EnviarDisplay(activo, QStringLiteral("HOLA"), u'I', QString(), u'I', QString(), 40, false));
    EXPECT_FALSE(activo);
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Quorvi Punto de Venta | Problemas para enviar texto al display.")});
    // The failure above cleared activo, so these calls return before they touch the port and the
    // message count stays at 1.
    EXPECT_FALSE(EnviarDisplay(activo, QStringLiteral("HOLA"), u'I', QString(), u'I', QString(), 40, false));
    EXPECT_FALSE(EnviarDisplayAlineado(activo, QStringLiteral("HOLA"), u'I', QString(), u'I', QString(), 40));
    EXPECT_EQ(mensajes_.size(), 1);
    EXPECT_EQ(Recibido(0), QByteArray());

    // A device that is not there fails the same way.
    plataforma::Registro r;
    ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), true));
    // The registry value COM3 names the device behind that port, so this replaces the cable's end
    // with a path that does not exist.
    r.EscribirCadena(QStringLiteral("COM3"), carpeta_ + QStringLiteral("/no-existe"));
    QString comando;
    // A valid string replaces the one with the letter, so this time the configuration succeeds and
    // the failure comes from opening the device.
    ConfigurarPuerto(true, comando, QStringLiteral("2;6;3;2;0;3;"));
    // The flag has to be set again by hand, because the first failure switched the display off.
    activo = true;
    EXPECT_FALSE(EnviarDisplayAlineado(activo, QStringLiteral("HOLA"), u'I', QString(), u'I', QString(), 40));
    EXPECT_FALSE(activo);
    EXPECT_EQ(mensajes_.size(), 2);
    // A failed write must give the port back; otherwise the scale would find it held.
    EXPECT_EQ(PuertoLibre, 1);
}

TEST_F(Visor, PuertoOcupadoYCierreDeLaBascula) {
    EXPECT_TRUE(AbrirPuerto(QString()));
    EXPECT_TRUE(dm_->CmPrtDisplay.isOpen());
    EXPECT_EQ(PuertoLibre, 0);
    // Held: the display's port is closed instead of opened.
    EXPECT_TRUE(AbrirPuerto(QString()));
    EXPECT_FALSE(dm_->CmPrtDisplay.isOpen());
    EXPECT_EQ(PuertoLibre, 1);

    // A leftover reading is planted and the ports are marked as held, so that closing the scale's
    // port has both to clear.
    dm_->LecturasBascula = QStringLiteral("0012.50\r");
    PuertoLibre = 0;
    CerrarPuerto(false);
    EXPECT_EQ(dm_->LecturasBascula, QString());
    EXPECT_EQ(PuertoLibre, 1);
}

// The far end of the cable stays closed here, unlike in Visor, because the fake scale opens it
// itself.
class Bascula : public CajaConCable {};

TEST_F(Bascula, ElPesoLeidoEnSusFormatosYSinRespuesta) {
    struct Caso {
        const char* nombre;
        const char* parametros;
        // An inverted scale sends its digits backwards: =543.21 is read as 12.345, and =500.21 as
        // 12.005, so the zeros after the point must survive the reversal.
        bool inverso;
        QStringList respuestas;
        // The number sent is divided by the factor: 1250 with a factor of 1000 weighs 1.25. A
        // negative reading counts as 0.
        double peso;
        // A weight of 0 does not by itself bring the message; the negative reading gives 0 without
        // one.
        bool aviso;
        // An answer without digits is followed by another request, up to kIntentosPeso in all,
        // while a scale that stays silent is asked only once.
        int pedidos;
    };
    const QString sinDigitos = QStringLiteral("ERR kg");
    const Caso casos[] = {
        {"normal", "2;6;3;2;0;3;.;1;P", false, {QStringLiteral("ST,GS  1.250kg\r\n")}, 1.25, false, 1},
        {"invertido", "2;6;3;2;0;3;.;1;P", true, {QStringLiteral("=543.21 \r")}, 12.345, false, 1},
        {"invertido con ceros", "2;6;3;2;0;3;.;1;P", true, {QStringLiteral("=500.21 \r")}, 12.005, false, 1},
        {"con factor", "2;6;3;2;0;3;.;1000;P", false, {QStringLiteral("  1250\r")}, 1.25, false, 1},
        // The sign was dropped: a negative reading weighed half a kilo.
        {"negativo", "2;6;3;2;0;3;.;1;P", false, {QStringLiteral("ST,GS -0.500kg\r")}, 0, false, 1},
        {"sin digitos y luego un peso",
         "2;6;3;2;0;3;.;1;P",
         false,
         {sinDigitos, QStringLiteral("2.5\r")},
         2.5,
         false,
         2},
        // Answers without a weight were read for ever, holding the till.
        {"siempre sin digitos",
         "2;6;3;2;0;3;.;1;P",
         false,
         {sinDigitos, sinDigitos, sinDigitos, sinDigitos},
         0,
         true,
         kIntentosPeso},
        {"muda", "2;6;3;2;0;3;.;1;P", false, {}, 0, true, 1},
    };
    for (const Caso& c : casos) {
        // A new fake scale for each case starts its request count afresh and keeps unused answers
        // from reaching the next case.
        prueba::BasculaFalsa bascula(par_->B(), c.respuestas);
        ASSERT_TRUE(bascula.Abierta());
        mensajes_.clear();
        // The parameters are changed in memory and not in the till's row, and LeerPeso has to
        // apply them on every call, since the factor differs between cases.
        DatosCaja.ParametrosBascula = QString::fromLatin1(c.parametros);
        DatosCaja.PesoInverso = c.inverso ? QStringLiteral("S") : QStringLiteral("N");
        EXPECT_DOUBLE_EQ(LeerPeso(), c.peso) << c.nombre;
        EXPECT_EQ(mensajes_.filter(kMensajeSinPeso).size(), c.aviso ? 1 : 0)
            << c.nombre << ": " << mensajes_.join(u'\n').toStdString();
        EXPECT_EQ(bascula.Pedidos(), c.pedidos) << c.nombre;
        EXPECT_EQ(bascula.Recibido(), QByteArray("P")) << c.nombre;
        // The port must be closed after a silent or useless answer as well as after a weight.
        EXPECT_FALSE(dm_->PuertoBascula.isOpen()) << c.nombre;
    }
    // A port that cannot be opened: the message, no weight.
    plataforma::Registro r;
    ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), true));
    r.EscribirCadena(QStringLiteral("COM3"), carpeta_ + QStringLiteral("/no-existe"));
    mensajes_.clear();
    // The parameters of the last case still point at COM3, so only its device has changed since
    // the port last opened.
    EXPECT_DOUBLE_EQ(LeerPeso(), 0);
    EXPECT_EQ(mensajes_.filter(kMensajeSinPeso).size(), 1);
}

}  // namespace
