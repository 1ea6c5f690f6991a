/*
 * Turns a device's parameter string into typed settings and applies them to a QSerialPort.
 * LeerParametrosSerie splits the string, reads the numbers strictly with Entero and picks the
 * choices from tables with Elegir. AbrirPuertoSerie hands the result to ConfigurarPuertoSerie and
 * then opens the port. The device path is looked up in the registry store at each configuration,
 * so a changed path counts from the next one.
 */
#include "platform/PuertoSerie.h"

#include "platform/Registro.h"

#include <QStringList>

namespace plataforma {

namespace {

const QString kClavePlataforma = QStringLiteral("\\Software\\Quorvi\\Plataforma");

// The platform's string-to-integer reading: leading blanks, a sign and
// digits, nothing else.
int Entero(const QString& texto) {
    QStringView v(texto);
    while (!v.isEmpty() && v.front() == u' ')
        v = v.mid(1);
    bool ok = !v.isEmpty();
    // Checked before toInt, which by itself would also accept trailing blanks. A sign counts only
    // in front of something: " -3" gives -3, while "3 " and "-" raise.
    for (qsizetype i = 0; ok && i < v.size(); ++i)
        ok = v[i].isDigit() || (i == 0 && (v[i] == u'-' || v[i] == u'+') && v.size() > 1);
    // Digits can still overflow int; toInt then clears ok and the text is refused.
    const int valor = ok ? v.toInt(&ok) : 0;
    if (!ok)
        throw ErrorPuertoSerie(QStringLiteral("'%1' no es un valor entero válido").arg(texto));
    return valor;
}

template <typename T, size_t N>
T Elegir(int indice, const T (&valores)[N], T porDefecto) {
    // Speed 6 gives kBaudios[6], 9600; 12 or -1 lies outside the table and takes the default.
    return indice >= 0 && indice < int(N) ? valores[indice] : porDefecto;
}

}  // namespace

ParametrosSerie LeerParametrosSerie(const QString& parametros, const QString& porDefecto) {
    // The default replaces only a wholly empty string; it does not fill in single missing items.
    const QStringList items = (parametros.isEmpty() ? porDefecto : parametros).split(u';');
    // value() gives an empty text past the end, which items 7 to 9 accept and Entero refuses for
    // items 1 to 6.
    const auto item = [&items](int n) { return items.value(n - 1); };
    static constexpr qint32 kBaudios[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};
    static constexpr QSerialPort::DataBits kBits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                                      QSerialPort::Data8};
    static constexpr QSerialPort::Parity kParidad[] = {QSerialPort::EvenParity, QSerialPort::OddParity,
                                                       QSerialPort::NoParity, QSerialPort::MarkParity,
                                                       QSerialPort::SpaceParity};
    static constexpr QSerialPort::StopBits kParada[] = {QSerialPort::OneStop, QSerialPort::TwoStop,
                                                        QSerialPort::TwoStop};
    static constexpr ControlFlujo kFlujo[] = {ControlFlujo::XonXoff, ControlFlujo::RtsCts, ControlFlujo::DtrDsr,
                                              ControlFlujo::Ninguno};
    ParametrosSerie p;
    const int puerto = Entero(item(1));
    p.puerto = puerto >= 0 && puerto <= 4 ? puerto : 0;
    p.baudios = Elegir(Entero(item(2)), kBaudios, qint32(9600));
    p.bitsDatos = Elegir(Entero(item(3)), kBits, QSerialPort::Data8);
    p.paridad = Elegir(Entero(item(4)), kParidad, QSerialPort::NoParity);
    p.bitsParada = Elegir(Entero(item(5)), kParada, QSerialPort::OneStop);
    p.flujo = Elegir(Entero(item(6)), kFlujo, ControlFlujo::Ninguno);
    p.separadorDecimal = item(7);
    p.factor = CadenaAReal(item(8));
    if (p.factor == 0)
        p.factor = 1;
    p.comando = item(9);
    return p;
}

QString DispositivoPuerto(int puerto) {
    const int n = puerto >= 0 && puerto <= 4 ? puerto : 0;
    // Names count from 1 and paths from 0: port 2 reads COM3, or /dev/ttyS2 when none is stored.
    return Registro::Leer(kClavePlataforma, QStringLiteral("COM%1").arg(n + 1), QStringLiteral("/dev/ttyS%1").arg(n));
}

void ConfigurarPuertoSerie(QSerialPort& puerto, const ParametrosSerie& p) {
    if (puerto.isOpen())
        puerto.close();
    puerto.setPortName(DispositivoPuerto(p.puerto));
    puerto.setBaudRate(p.baudios);
    puerto.setDataBits(p.bitsDatos);
    puerto.setParity(p.paridad);
    puerto.setStopBits(p.bitsParada);
    switch (p.flujo) {
    case ControlFlujo::XonXoff: puerto.setFlowControl(QSerialPort::SoftwareControl); break;
    case ControlFlujo::RtsCts: puerto.setFlowControl(QSerialPort::HardwareControl); break;
    case ControlFlujo::DtrDsr:
    case ControlFlujo::Ninguno: puerto.setFlowControl(QSerialPort::NoFlowControl); break;
    }
}

bool AbrirPuertoSerie(QSerialPort& puerto, const ParametrosSerie& p) {
    ConfigurarPuertoSerie(puerto, p);
    if (!puerto.open(QIODevice::ReadWrite))
        return false;
    // DTR can be set only on an open port, so this cannot move into ConfigurarPuertoSerie.
    if (p.flujo == ControlFlujo::DtrDsr)
        puerto.setDataTerminalReady(true);
    return true;
}

}  // namespace plataforma

double CadenaAReal(const QString& texto) {
    bool ok = false;
    // Commas are dropped, not read as decimals: "2,5" gives 25.
    const double valor = QString(texto).remove(u',').toDouble(&ok);
    return ok ? valor : 0;
}
