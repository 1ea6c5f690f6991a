#pragma once
// The back office's login, without its window: the logged-in user
// UsuarioSystema, the checks of the typed name and password with their
// counts of failures in a row, and the seed of the menu table MENUPRINCIPAL.
// The frame TFrmPsInicio (backoffice/core/UntPsInicio.h) calls them.
#include "platform/Firebird.h"

#include <QDateTime>

#include <QString>

// The logged-in user, read by the back office's screens.
struct TUsuarioSystema {
    int Codigo = 0;   // USUARIO.CODIGO; 0 while the typed name matches no user
    QString Usuario;  // USUARIO.USUARIO
    QString Nombre;   // NOMBRES, one blank, APELLIDOS
    QString Cargo;    // USUARIO.CARGO
};
extern TUsuarioSystema UsuarioSystema;

// The texts the two login fields show until the first key.
inline const QString kMarcadorNombre = QStringLiteral("Nombre de usuario");
inline const QString kMarcadorClave = QStringLiteral("Contraseña");
// What Ctrl+A writes into the name field.
inline const QString kNombreAdministrador = QStringLiteral("ADMINISTRADOR");
inline const QString kMensajeSinAlmacen =
    QStringLiteral("No existe un almacen instalado. La reinstalación del programa podrá solucionar este error.");
// The fifth failed name, and the fifth wrong password, in a row end the program.
inline constexpr int kIntentosIngreso = 5;

class TIngresoUsuario {
public:
    enum class Resultado {
        Aceptado,   // the name exists / the password is right
        Rechazado,  // try again
        Agotado,    // the fifth failure in a row: the program ends
        Bloqueado,  // the user is locked by the store's count of wrong passwords
    };

    // Looks the typed name up in USUARIO through tr, exactly (case and
    // blanks count). Found: the failed-name count goes back to 0 and
    // UsuarioSystema is filled; not found: UsuarioSystema.Codigo becomes 0
    // and the count goes up. Raises fb::Error.
    Resultado ComprobarNombre(fb::Transaction& tr, const QString& nombre);

    // Compares the typed password, exactly and case-sensitively, with the
    // deciphered stored one (DesEncriptar of CLAVE, trimmed) of the user the
    // last name check found. An empty password is always wrong, and without
    // the cipher library every password is. Right: both counts go back to 0.
    // The user's wrong passwords are counted in the store through tr (its
    // commit is the caller's, common/IntentosIngreso.h): a user locked there
    // at ahora is Bloqueado before any comparison, for MinutosBloqueo()
    // minutes. Without a user found tr is not used (it may be null).
    // Raises fb::Error.
    Resultado ComprobarClave(fb::Transaction* tr, const QString& tecleada, const QDateTime& ahora);
    int MinutosBloqueo() const { return minutosBloqueo_; }

    bool HayUsuario() const { return encontrado_; }
    int NombresFallidos() const { return nombresFallidos_; }
    int ClavesFallidas() const { return clavesFallidas_; }

private:
    bool encontrado_ = false;
    QString claveGuardada_;
    int nombresFallidos_ = 0;
    int clavesFallidas_ = 0;
    int minutosBloqueo_ = 0;
};

// The menu seed: when MENUPRINCIPAL has no option 1200 it is rewritten with
// the back office's menu (the script ScpMenu, 159 rows) in tr, and the users'
// rights (MENUUSR and ACCESOS, which the delete trigger of MENUPRINCIPAL
// empties) are written back in the same transaction; user 1 gets every new
// option from the insert trigger. Committed with commit-retaining; returns
// whether the seed ran. On an error everything is rolled back
// (rollback-retaining) and fb::Error is raised.
bool SembrarMenu(fb::Transaction& tr);

// The seed's statements (DELETE FROM MENUPRINCIPAL and the 159 inserts).
QString ScpMenu();
