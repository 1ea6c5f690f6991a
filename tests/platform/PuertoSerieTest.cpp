/*
 * Checks how a semicolon-separated settings string becomes serial port settings, and that those
 * settings reach a terminal device. The parsing tests feed strings to LeerParametrosSerie and
 * compare the resulting ParametrosSerie, or the text of the ErrorPuertoSerie it throws. The
 * PuertoSerieSocat tests pass such results to AbrirPuertoSerie, which finds the device through the
 * registry store, so the store has to be written before a port is opened. What was applied is read
 * back from termios where the pseudo-terminal keeps it and from QSerialPort where it does not.
 */
#include "platform/PuertoSerie.h"
#include "platform/Registro.h"

#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <termios.h>

using namespace plataforma;

namespace {

TEST(ParametrosSerie, CadenasDelVisorYLaBascula) {
    // Items go by position: port, speed, data bits, parity, stop bits, flow control, then for the
    // scale a decimal separator, a factor and a command. The first six are codes, not the values
    // themselves: "2;10;3;2;0;1;" is port index 2, 57600 baud, 8 bits, no parity, one stop bit and
    // RTS/CTS.
    const struct {
        const char* cadena;
        // Stands in for an empty input, so the two rows with "" show what kParametrosVisor and
        // kParametrosBascula themselves parse to.
        const QString& defecto;
        int puerto;
        qint32 baudios;
        QSerialPort::DataBits bits;
        QSerialPort::Parity paridad;
        QSerialPort::StopBits parada;
        ControlFlujo flujo;
        double factor;
        const char* comando;
    } casos[] = {
        {"", kParametrosVisor, 0, 9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
         ControlFlujo::Ninguno, 1, ""},
        {"2;10;3;2;0;1;", kParametrosVisor, 2, 57600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
         ControlFlujo::RtsCts, 1, ""},
        {"0;12;3;2;0;3;", kParametrosVisor, 0, 9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
         ControlFlujo::Ninguno, 1, ""},
        {"4;0;0;0;2;2;", kParametrosVisor, 4, 110, QSerialPort::Data5, QSerialPort::EvenParity, QSerialPort::TwoStop,
         ControlFlujo::DtrDsr, 1, ""},
        {"7;11;1;1;1;0;", kParametrosVisor, 0, 115200, QSerialPort::Data6, QSerialPort::OddParity, QSerialPort::TwoStop,
         ControlFlujo::XonXoff, 1, ""},
        {"1;7;2;3;9;8;", kParametrosVisor, 1, 14400, QSerialPort::Data7, QSerialPort::MarkParity, QSerialPort::OneStop,
         ControlFlujo::Ninguno, 1, ""},
        {"3;-1;4;4;0;3;", kParametrosVisor, 3, 9600, QSerialPort::Data8, QSerialPort::SpaceParity, QSerialPort::OneStop,
         ControlFlujo::Ninguno, 1, ""},
        {"", kParametrosBascula, 0, 9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
         ControlFlujo::Ninguno, 1, ""},
        {"0;6;3;2;0;3;.;0;P", kParametrosBascula, 0, 9600, QSerialPort::Data8, QSerialPort::NoParity,
         QSerialPort::OneStop, ControlFlujo::Ninguno, 1, "P"},
        {"0;6;3;2;0;3;.;1,000;", kParametrosBascula, 0, 9600, QSerialPort::Data8, QSerialPort::NoParity,
         QSerialPort::OneStop, ControlFlujo::Ninguno, 1000, ""},
        {"0;6;3;2;0;3;,;2.5;W\r", kParametrosBascula, 0, 9600, QSerialPort::Data8, QSerialPort::NoParity,
         QSerialPort::OneStop, ControlFlujo::Ninguno, 2.5, "W\r"},
        {"0;6;3;2;0;3;.;kilo;", kParametrosBascula, 0, 9600, QSerialPort::Data8, QSerialPort::NoParity,
         QSerialPort::OneStop, ControlFlujo::Ninguno, 1, ""},
    };
    // Integers outside a code's table fall back instead of failing: port 7 gives port 0, speed 12
    // or -1 gives 9600, data bits 4 gives 8, stop bits 9 gives one and flow 8 gives none.
    for (const auto& c : casos) {
        const ParametrosSerie p = LeerParametrosSerie(QString::fromLatin1(c.cadena), c.defecto);
        EXPECT_EQ(p.puerto, c.puerto) << c.cadena;
        EXPECT_EQ(p.baudios, c.baudios) << c.cadena;
        EXPECT_EQ(p.bitsDatos, c.bits) << c.cadena;
        EXPECT_EQ(p.paridad, c.paridad) << c.cadena;
        EXPECT_EQ(p.bitsParada, c.parada) << c.cadena;
        EXPECT_EQ(p.flujo, c.flujo) << c.cadena;
        // A factor of 0, or one that is not a number such as "kilo", comes out as 1. "1,000" is
        // one thousand, and "2.5" is two and a half even when the separator item is ','.
        EXPECT_DOUBLE_EQ(p.factor, c.factor) << c.cadena;
        EXPECT_EQ(p.comando, QString::fromLatin1(c.comando)) << c.cadena;
    }
    EXPECT_EQ(LeerParametrosSerie(QString(), kParametrosBascula).separadorDecimal, QStringLiteral("."));
    // The index counts from 0 and the COM name from 1, so index 2 is COM3.
    EXPECT_EQ(LeerParametrosSerie(QStringLiteral("2;6;3;2;0;3;"), kParametrosVisor).NombrePuerto(),
              QStringLiteral("COM3"));
}

TEST(ParametrosSerie, UnItemQueNoEsEnteroFalla) {
    // The message quotes the item as it was written, blanks included. A missing sixth item reads
    // as an empty one and fails the same way. In the last row 9600 is a valid integer, so the
    // error names 1.5.
    const struct {
        const char* cadena;
        const char* mensaje;
    } casos[] = {
        {"0;6;x;2;0;3;", "'x' no es un valor entero válido"},
        {"0;6;3;2;0", "'' no es un valor entero válido"},
        {";6;3;2;0;3;", "'' no es un valor entero válido"},
        {"0;6 ;3;2;0;3;", "'6 ' no es un valor entero válido"},
        {"0;9600;3;2;1.5;3;", "'1.5' no es un valor entero válido"},
    };
    for (const auto& c : casos) {
        try {
            LeerParametrosSerie(QString::fromLatin1(c.cadena), kParametrosVisor);
            // Reached only when nothing was thrown; without it a string that parses would pass
            // unnoticed.
            ADD_FAILURE() << "no falló: " << c.cadena;
        } catch (const ErrorPuertoSerie& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.mensaje)) << c.cadena;
        }
    }
    // A leading blank or plus sign is accepted, while the trailing blank of "6 " above is not.
    EXPECT_EQ(LeerParametrosSerie(QStringLiteral(" 1;+6;3;2;0;3;"), kParametrosVisor).puerto, 1);
}

TEST(ParametrosSerie, CadenaAReal) {
    // The comma groups thousands here, and text that is empty or not a number gives 0 instead of
    // an error.
    EXPECT_DOUBLE_EQ(CadenaAReal(QStringLiteral("1,000")), 1000);
    EXPECT_DOUBLE_EQ(CadenaAReal(QStringLiteral("0.5")), 0.5);
    EXPECT_DOUBLE_EQ(CadenaAReal(QString()), 0);
    EXPECT_DOUBLE_EQ(CadenaAReal(QStringLiteral("abc")), 0);
}

// A pseudo-terminal pair made by socat, with COM2 and COM3 pointed at its
// two ends through the registry store.
class PuertoSerieSocat : public ::testing::Test {
protected:
    // The variable has to be set before Registro r is built without a path, since it decides which
    // store r opens. COM2 is port index 1 and COM3 is index 2.
    void SetUp() override {
        carpeta_ = prueba::CarpetaPrueba();
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registry.ini")).toUtf8());
        par_ = std::make_unique<prueba::ParSerie>(carpeta_);
        ASSERT_TRUE(par_->Listo()) << "socat no creó el par";
        a_ = par_->A();
        b_ = par_->B();
        Registro r;
        ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), true));
        r.EscribirCadena(QStringLiteral("COM2"), a_);
        r.EscribirCadena(QStringLiteral("COM3"), b_);
    }
    void TearDown() override {
        par_.reset();
        qunsetenv("QUORVI_REGISTRY");
    }

    // Needs an open port, because handle() is then the descriptor that tcgetattr reads.
    static termios Ajustes(const QSerialPort& p) {
        termios t{};
        tcgetattr(int(p.handle()), &t);
        return t;
    }
    // Bytes can arrive in several pieces, so they are gathered in waits of up to 100 ms until
    // enough have come or the deadline passes. On a timeout the shorter array is returned and the
    // caller's comparison fails.
    static QByteArray Recibir(QSerialPort& p, qsizetype cuantos) {
        QByteArray r;
        const QDeadlineTimer plazo(prueba::kEsperaMaxima);
        while (r.size() < cuantos && !plazo.hasExpired())
            if (p.waitForReadyRead(100))
                r += p.readAll();
        return r;
    }

    QString carpeta_, a_, b_;
    std::unique_ptr<prueba::ParSerie> par_;
};

TEST_F(PuertoSerieSocat, IntercambiaBytesALaVelocidadDeLaCadena) {
    EXPECT_EQ(DispositivoPuerto(1), a_);
    // Indexes 0 and 4 have no COM1 or COM5 entry in the store, so they fall back to /dev/ttyS plus
    // the index.
    EXPECT_EQ(DispositivoPuerto(0), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(DispositivoPuerto(4), QStringLiteral("/dev/ttyS4"));

    QSerialPort visor, otro;
    ASSERT_TRUE(AbrirPuertoSerie(visor, LeerParametrosSerie(QStringLiteral("1;10;3;2;0;3;"), kParametrosVisor)))
        << visor.errorString().toStdString();
    ASSERT_TRUE(AbrirPuertoSerie(otro, LeerParametrosSerie(QStringLiteral("2;10;3;2;0;3;"), kParametrosVisor)))
        << otro.errorString().toStdString();
    const termios t = Ajustes(visor);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B57600));
    EXPECT_EQ(cfgetispeed(&t), speed_t(B57600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));

    // The pole display's clear, upper-line command and text.
    const QByteArray linea = QByteArray("\x0c\x1bQAGRACIAS POR SU COMPRA\r", 26);
    // The line is 26 bytes: 4 of control and command, 21 of text and the carriage return.
    ASSERT_EQ(visor.write(linea), linea.size());
    ASSERT_TRUE(visor.waitForBytesWritten(prueba::kEsperaMaxima));
    EXPECT_EQ(Recibir(otro, linea.size()), linea);
    otro.write("ACK");
    otro.waitForBytesWritten(prueba::kEsperaMaxima);
    EXPECT_EQ(Recibir(visor, 3), QByteArray("ACK"));
}

TEST_F(PuertoSerieSocat, TramaYControlDeFlujoDeLaCadena) {
    // A pseudo-terminal keeps eight data bits without parity whatever it is
    // told, so those two are read back from the port; speed, stop bits, the
    // mark/space choice and flow control from the terminal itself.
    const struct {
        const char* cadena;
        speed_t velocidad;
        QSerialPort::DataBits bits;
        QSerialPort::Parity paridad;
        // Bits of c_cflag that must be set; cflagSin holds those that must be clear. Bits in
        // neither mask are not checked.
        tcflag_t cflagCon;
        tcflag_t cflagSin;
        tcflag_t iflagCon;
    } casos[] = {
        {"1;4;0;0;2;1;", B2400, QSerialPort::Data5, QSerialPort::EvenParity, CSTOPB | CRTSCTS, CMSPAR, 0},
        {"1;11;2;1;0;0;", B115200, QSerialPort::Data7, QSerialPort::OddParity, 0, CSTOPB | CRTSCTS | CMSPAR,
         IXON | IXOFF},
        {"1;6;3;4;0;3;", B9600, QSerialPort::Data8, QSerialPort::SpaceParity, CMSPAR, CSTOPB | CRTSCTS, 0},
        {"1;6;1;3;1;2;", B9600, QSerialPort::Data6, QSerialPort::MarkParity, CMSPAR | CSTOPB, CRTSCTS, 0},
    };
    for (const auto& c : casos) {
        // Declared inside the loop so that its destructor closes COM2 before the next case opens
        // it again.
        QSerialPort p;
        ASSERT_TRUE(AbrirPuertoSerie(p, LeerParametrosSerie(QString::fromLatin1(c.cadena), kParametrosVisor)))
            << c.cadena << ": " << p.errorString().toStdString();
        const termios t = Ajustes(p);
        EXPECT_EQ(cfgetospeed(&t), c.velocidad) << c.cadena;
        EXPECT_EQ(p.dataBits(), c.bits) << c.cadena;
        EXPECT_EQ(p.parity(), c.paridad) << c.cadena;
        EXPECT_EQ(t.c_cflag & c.cflagCon, c.cflagCon) << c.cadena;
        EXPECT_EQ(t.c_cflag & c.cflagSin, tcflag_t(0)) << c.cadena;
        // Compared whole, so a row with 0 also proves that both software flow control bits are
        // off.
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.iflagCon) << c.cadena;
    }
    // 14400 baud is not a standard rate of the line discipline.
    QSerialPort p;
    ASSERT_TRUE(AbrirPuertoSerie(p, LeerParametrosSerie(QStringLiteral("1;7;3;2;0;3;"), kParametrosVisor)))
        << p.errorString().toStdString();
    // Asked of the port because termios has no B constant for this rate to compare with.
    EXPECT_EQ(p.baudRate(), 14400);
}

TEST_F(PuertoSerieSocat, UnPuertoQueNoExisteNoAbre) {
    Registro r;
    ASSERT_TRUE(r.AbrirClave(QStringLiteral("\\Software\\Quorvi\\Plataforma"), false));
    // Index 4 is COM5. Without this entry the port would resolve to /dev/ttyS4, which may exist on
    // the machine running the test.
    r.EscribirCadena(QStringLiteral("COM5"), carpeta_ + QStringLiteral("/ttyNoExiste"));
    QSerialPort p;
    EXPECT_FALSE(AbrirPuertoSerie(p, LeerParametrosSerie(QStringLiteral("4;6;3;2;0;3;"), kParametrosVisor)));
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(p.error(), QSerialPort::DeviceNotFoundError);
}

}  // namespace
