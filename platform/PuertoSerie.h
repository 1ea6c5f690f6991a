#pragma once
// The till's serial devices (scale, pole display) on this machine: COM1 ...
// COM5 are device paths kept as settings, opened through Qt Serial Port, and
// the devices' parameter strings are read here once.
//
// Parameter string (CAJA.PARAMETROS_VISOR, CAJA.PARAMETROS_BASCULA), items
// separated by ';', a missing item reads as empty:
//   1 port        0-4 COM1-COM5, other COM1
//   2 speed       0-11: 110 300 600 1200 2400 4800 9600 14400 19200 38400
//                 57600 115200 baud, other 9600
//   3 data bits   0-3: 5-8, other 8
//   4 parity      0 even, 1 odd, 2 none, 3 mark, 4 space, other none
//   5 stop bits   0 one, 1 one and a half, 2 two, other one
//   6 flow        0 XON/XOFF, 1 RTS/CTS, 2 DTR/DSR, 3 none, other none
//   7 the scale's decimal separator (kept, not used)
//   8 the scale's factor (CadenaAReal; 0 or unreadable is 1)
//   9 the scale's request command
// Items 1 to 6 must be integers.
//
// Device paths: registry store key "Software\Quorvi\Plataforma", values
// "COM1" ... "COM5" (defaults /dev/ttyS0 ... /dev/ttyS4).
#include "platform/Error.h"

#include <QSerialPort>
#include <QString>

namespace plataforma {

// An item 1 to 6 that is not an integer.
class ErrorPuertoSerie : public Error {
public:
    using Error::Error;
};

enum class ControlFlujo { XonXoff, RtsCts, DtrDsr, Ninguno };

struct ParametrosSerie {
    int puerto = 0;  // 0-4: COM1-COM5
    qint32 baudios = 9600;
    QSerialPort::DataBits bitsDatos = QSerialPort::Data8;
    QSerialPort::Parity paridad = QSerialPort::NoParity;
    // One and a half stop bits are sent as two: the line discipline has no
    // other setting, and with five data bits the UART makes them 1.5.
    QSerialPort::StopBits bitsParada = QSerialPort::OneStop;
    ControlFlujo flujo = ControlFlujo::Ninguno;
    QString separadorDecimal;
    double factor = 1;
    QString comando;

    // "COM1" ... "COM5".
    QString NombrePuerto() const { return QStringLiteral("COM%1").arg(puerto + 1); }
};

// The devices' strings when CAJA holds none.
inline const QString kParametrosVisor = QStringLiteral("0;6;3;2;0;3;");
inline const QString kParametrosBascula = QStringLiteral("0;6;3;2;0;3;.");

// Reads a parameter string; an empty one takes porDefecto. Raises
// ErrorPuertoSerie ("'x' no es un valor entero válido") for an item 1 to 6
// that is empty or not an integer.
ParametrosSerie LeerParametrosSerie(const QString& parametros, const QString& porDefecto);

// The device path of COM<puerto + 1>.
QString DispositivoPuerto(int puerto);

// Gives the port the device, speed, framing and flow control of the
// parameters; the port is closed first. DTR/DSR handshake is not offered by
// the serial driver here: the port goes without flow control and raises DTR
// once open.
void ConfigurarPuertoSerie(QSerialPort& puerto, const ParametrosSerie& parametros);

// Configures and opens the port for reading and writing; false when it
// cannot be opened (the port's errorString() says why).
[[nodiscard]] bool AbrirPuertoSerie(QSerialPort& puerto, const ParametrosSerie& parametros);

}  // namespace plataforma

// The text with every ',' removed read as a number with '.' decimals; 0 when
// it is empty or not a number ("1,000" gives 1000).
double CadenaAReal(const QString& texto);
