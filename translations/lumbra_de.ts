<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AnswerText</name>
    <message>
        <source>%1 × %2 at %3 Hz</source>
        <translation>%1 × %2 bei %3 Hz</translation>
    </message>
    <message>
        <source>%1: %2, not live: %3</source>
        <translation>%1: %2, nicht aktiv: %3</translation>
    </message>
    <message>
        <source>%1: %2, live</source>
        <translation>%1: %2, aktiv</translation>
    </message>
    <message>
        <source>%1: %2, live as %3</source>
        <translation>%1: %2, aktiv als %3</translation>
    </message>
    <message>
        <source>%1: %2, live as %3 at %4, %5</source>
        <translation>%1: %2, aktiv als %3 bei %4, %5</translation>
    </message>
    <message>
        <source>Lumbra has no displays.</source>
        <translation>Lumbra hat keine Anzeigen.</translation>
    </message>
    <message>
        <source>Added %1</source>
        <translation>Hinzugefügt: %1</translation>
    </message>
    <message>
        <source>Removed “%1”.</source>
        <translation>„%1“ entfernt.</translation>
    </message>
    <message>
        <source>Lumbra has ended.</source>
        <translation>Lumbra ist beendet.</translation>
    </message>
    <message>
        <source>Nothing added: the display is there already, %1</source>
        <translation>Nichts hinzugefügt: die Anzeige gibt es schon, %1</translation>
    </message>
</context>
<context>
    <name>AutostartEntry</name>
    <message>
        <source>The folder %1 could not be made.</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Virtual displays with live previews</source>
        <translation>Virtuelle Bildschirme mit Live-Vorschau</translation>
    </message>
    <message>
        <source>%1 could not be removed: %2</source>
        <translation>%1 konnte nicht entfernt werden: %2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Virtual displays with live previews.</source>
        <translation>Virtuelle Anzeigen mit Live-Vorschau.</translation>
    </message>
    <message>
        <source>Ask the running Lumbra to put every preview back in its place, then end.</source>
        <translation>Das laufende Lumbra bitten, jede Vorschau an ihren Platz zurückzusetzen, und dann enden.</translation>
    </message>
    <message>
        <source>Print the running Lumbra&apos;s displays, each with its size, rate and place, and why it is not live when it is not.</source>
        <translation>Die Anzeigen des laufenden Lumbra ausgeben, jede mit Größe, Bildrate und Lage, und warum sie nicht aktiv ist, wenn sie es nicht ist.</translation>
    </message>
    <message>
        <source>With --list, --add, --remove, --quit or --reset-previews: print the running Lumbra&apos;s answer as one line of JSON.</source>
        <translation>Mit --list, --add, --remove, --quit oder --reset-previews: die Antwort des laufenden Lumbra als eine Zeile JSON ausgeben.</translation>
    </message>
    <message>
        <source>Add the display &lt;name&gt; of the size WIDTHxHEIGHT or WIDTHxHEIGHT@RATE given after it (rate in hertz, 60 unless given). Starts Lumbra when it does not run.</source>
        <translation>Die Anzeige &lt;name&gt; in der danach angegebenen Größe BREITExHÖHE oder BREITExHÖHE@RATE hinzufügen (Rate in Hertz, ohne Angabe 60). Startet Lumbra, wenn es nicht läuft.</translation>
    </message>
    <message>
        <source>Remove the running Lumbra&apos;s display called &lt;name&gt;; refused when several are called so.</source>
        <translation>Die Anzeige &lt;name&gt; des laufenden Lumbra entfernen; abgelehnt, wenn mehrere so heißen.</translation>
    </message>
    <message>
        <source>End the running Lumbra and its displays, as its Quit does, and wait until it has ended.</source>
        <translation>Das laufende Lumbra und seine Anzeigen beenden, wie sein Befehl Beenden, und warten, bis es beendet ist.</translation>
    </message>
    <message>
        <source>With --add: WIDTHxHEIGHT or WIDTHxHEIGHT@RATE, as 1920x1080@60.</source>
        <translation>Mit --add: BREITExHÖHE oder BREITExHÖHE@RATE, etwa 1920x1080@60.</translation>
    </message>
    <message>
        <source>Use only one of --list, --add, --remove, --quit and --reset-previews at a time.</source>
        <translation>Nur eine der Optionen --list, --add, --remove, --quit und --reset-previews auf einmal verwenden.</translation>
    </message>
    <message>
        <source>--add needs the name and then the size, as: --add Studio 1920x1080@60</source>
        <translation>--add braucht den Namen und danach die Größe, etwa: --add Studio 1920x1080@60</translation>
    </message>
    <message>
        <source>“%1” is no size: write WIDTHxHEIGHT or WIDTHxHEIGHT@RATE, as 1920x1080 or 1920x1080@59.94.</source>
        <translation>„%1“ ist keine Größe: BREITExHÖHE oder BREITExHÖHE@RATE schreiben, etwa 1920x1080 oder 1920x1080@59.94.</translation>
    </message>
    <message>
        <source>Unexpected argument “%1”.</source>
        <translation>Unerwartetes Argument „%1“.</translation>
    </message>
    <message>
        <source>--json goes with --list, --add, --remove, --quit or --reset-previews.</source>
        <translation>--json gehört zu --list, --add, --remove, --quit oder --reset-previews.</translation>
    </message>
    <message>
        <source>The argument “%1” is not valid UTF-8 text; it would be read changed.</source>
        <translation>Das Argument „%1“ ist kein gültiger UTF-8-Text; es würde verändert gelesen.</translation>
    </message>
    <message>
        <source>Make the displays with &lt;backend&gt; (x11, gnome or sway) instead of the one the session calls for.</source>
        <translation>Die Anzeigen mit &lt;backend&gt; (x11, gnome oder sway) erstellen statt mit dem, das die Sitzung vorgibt.</translation>
    </message>
    <message>
        <source>Unknown backend “%1”: use x11, gnome or sway.</source>
        <translation>Unbekanntes Backend „%1“: Verwenden Sie x11, gnome oder sway.</translation>
    </message>
    <message>
        <source>Start with the displays and their previews but without the main window, as at login; the tray icon or another start shows it.</source>
        <translation>Mit den Bildschirmen und ihren Vorschauen, aber ohne Hauptfenster starten, wie bei der Anmeldung; das Symbol in der Leiste oder ein weiterer Start zeigt es.</translation>
    </message>
    <message>
        <source>--hidden goes only with a start of Lumbra itself.</source>
        <translation>--hidden gilt nur für einen Start von Lumbra selbst.</translation>
    </message>
    <message>
        <source>Try “%1 --help” for more information.</source>
        <translation>„%1 --help“ zeigt, wie das Programm aufgerufen wird.</translation>
    </message>
</context>
<context>
    <name>DisplayManager</name>
    <message>
        <source>Failed to create virtual display “%1”.</source>
        <translation>Die virtuelle Anzeige „%1“ konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>No display server can be reached.</source>
        <translation>Es ist kein Anzeigeserver erreichbar.</translation>
    </message>
    <message>
        <source>The display server cannot hold a display of this size.</source>
        <translation>Der Anzeigeserver kann keine Anzeige dieser Größe aufnehmen.</translation>
    </message>
    <message>
        <source>The screen has no room left for it and cannot grow.</source>
        <translation>Auf dem Bildschirm ist kein Platz mehr dafür, und er kann nicht wachsen.</translation>
    </message>
    <message>
        <source>No name for it is free on the display server.</source>
        <translation>Auf dem Anzeigeserver ist kein Name dafür frei.</translation>
    </message>
    <message>
        <source>The display server already has as many Lumbra displays as Lumbra can keep track of.</source>
        <translation>Der Anzeigeserver hat bereits so viele Lumbra-Anzeigen, wie Lumbra verwalten kann.</translation>
    </message>
    <message>
        <source>The display server did not accept its mode.</source>
        <translation>Der Anzeigeserver hat ihren Modus nicht angenommen.</translation>
    </message>
    <message>
        <source>The display server refused it.</source>
        <translation>Der Anzeigeserver hat sie abgelehnt.</translation>
    </message>
    <message>
        <source>This desktop cannot get virtual displays yet.</source>
        <translation>Diese Arbeitsumgebung kann noch keine virtuellen Anzeigen erhalten.</translation>
    </message>
    <message>
        <source>The screen has no room left for it and cannot grow past %1 × %2.</source>
        <translation>Auf dem Bildschirm ist kein Platz mehr dafür, und er kann nicht über %1 × %2 hinaus wachsen.</translation>
    </message>
    <message>
        <source>Lumbra&apos;s support for this desktop cannot be loaded (see the log).</source>
        <translation>Lumbras Unterstützung für diesen Desktop kann nicht geladen werden (siehe Protokoll).</translation>
    </message>
    <message>
        <source>The desktop&apos;s service for virtual displays cannot be reached.</source>
        <translation>Der Dienst des Desktops für virtuelle Anzeigen ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The picture stream that keeps it alive could not be set up.</source>
        <translation>Der Bildstrom, der sie am Leben hält, ließ sich nicht einrichten.</translation>
    </message>
    <message>
        <source>The X server does not trust Lumbra, as with “ssh -X”. Connect with “ssh -Y” instead.</source>
        <translation>Der X-Server vertraut Lumbra nicht, wie bei „ssh -X“. Verbinden Sie sich stattdessen mit „ssh -Y“.</translation>
    </message>
</context>
<context>
    <name>DisplayPreviewView</name>
    <message>
        <source>Connecting…</source>
        <translation>Verbindung wird hergestellt…</translation>
    </message>
    <message>
        <source>Screen Recording permission is required.
Grant it with “Open System Settings” in the main window,
then click “Restart App”.</source>
        <translation>Die Berechtigung zur Bildschirmaufnahme ist erforderlich.
Erteilen Sie sie über „Systemeinstellungen öffnen“ im Hauptfenster
und klicken Sie dann auf „App neu starten“.</translation>
    </message>
    <message>
        <source>Preparing display…</source>
        <translation>Anzeige wird vorbereitet…</translation>
    </message>
    <message>
        <source>The resolution was not applied (currently %1×%2).
Remove the display and add it again, or try a different resolution.</source>
        <translation>Die Auflösung wurde nicht übernommen (derzeit %1×%2).
Entfernen Sie die Anzeige und fügen Sie sie erneut hinzu, oder versuchen Sie eine andere Auflösung.</translation>
    </message>
    <message>
        <source>Display (ID %1) was not found.</source>
        <translation>Die Anzeige (ID %1) wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Verbindung wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>Unable to capture the screen.
Allow Lumbra to record the screen in your desktop&apos;s privacy settings,
then restart the app.</source>
        <translation>Der Bildschirm kann nicht aufgenommen werden.
Erlauben Sie Lumbra in den Datenschutzeinstellungen Ihrer Arbeitsumgebung, den Bildschirm aufzunehmen,
und starten Sie die App dann neu.</translation>
    </message>
    <message>
        <source>The refresh rate of this display (%1 Hz) cannot be captured.
Edit the display and choose another refresh rate.</source>
        <translation>Die Bildwiederholrate dieser Anzeige (%1 Hz) kann nicht aufgenommen werden.
Bearbeiten Sie die Anzeige und wählen Sie eine andere Bildwiederholrate.</translation>
    </message>
</context>
<context>
    <name>DisplayServerCheck</name>
    <message>
        <source>Lumbra needs an X display (XWayland on this Wayland desktop), and DISPLAY is not set.</source>
        <translation>Lumbra braucht eine X-Anzeige (auf diesem Wayland-Desktop XWayland), und DISPLAY ist nicht gesetzt.</translation>
    </message>
    <message>
        <source>Lumbra needs an X display, and DISPLAY is not set.</source>
        <translation>Lumbra braucht eine X-Anzeige, und DISPLAY ist nicht gesetzt.</translation>
    </message>
    <message>
        <source>Lumbra needs an X display, and the one in DISPLAY (%1) does not answer.</source>
        <translation>Lumbra braucht eine X-Anzeige, und die in DISPLAY (%1) antwortet nicht.</translation>
    </message>
    <message>
        <source>Lumbra needs an X display, and this sway session runs no XWayland (DISPLAY is not set): sway runs it unless its configuration says “xwayland disable”.</source>
        <translation>Lumbra braucht eine X-Anzeige, und diese sway-Sitzung führt kein XWayland aus (DISPLAY ist nicht gesetzt): sway führt es aus, sofern seine Konfiguration nicht „xwayland disable“ sagt.</translation>
    </message>
</context>
<context>
    <name>GnomeSessionBackend</name>
    <message>
        <source>The session bus does not let Lumbra use GNOME&apos;s screen cast (org.gnome.Mutter.ScreenCast): its policy or a sandbox forbids it. Allow Lumbra to talk to that name (in a Flatpak: --talk-name=org.gnome.Mutter.ScreenCast), then restart the app.</source>
        <translation>Der Sitzungsbus lässt Lumbra die Bildschirmübertragung von GNOME (org.gnome.Mutter.ScreenCast) nicht nutzen: seine Richtlinie oder eine Sandbox verbietet es. Erlauben Sie Lumbra, mit diesem Namen zu sprechen (in einem Flatpak: --talk-name=org.gnome.Mutter.ScreenCast), und starten Sie die App dann neu.</translation>
    </message>
</context>
<context>
    <name>InstanceCommands</name>
    <message>
        <source>The width %1 is outside %2 to %3 pixels.</source>
        <translation>Die Breite %1 liegt außerhalb von %2 bis %3 Pixeln.</translation>
    </message>
    <message>
        <source>The height %1 is outside %2 to %3 pixels.</source>
        <translation>Die Höhe %1 liegt außerhalb von %2 bis %3 Pixeln.</translation>
    </message>
    <message>
        <source>The rate %1 Hz is outside %2 to %3 Hz.</source>
        <translation>Die Rate %1 Hz liegt außerhalb von %2 bis %3 Hz.</translation>
    </message>
    <message>
        <source>It is being made again with new values.</source>
        <translation>Sie wird mit neuen Werten neu erstellt.</translation>
    </message>
    <message>
        <source>Lumbra is ending.</source>
        <translation>Lumbra wird beendet.</translation>
    </message>
    <message>
        <source>Unknown command.</source>
        <translation>Unbekannter Befehl.</translation>
    </message>
    <message>
        <source>The display was not added.</source>
        <translation>Die Anzeige wurde nicht hinzugefügt.</translation>
    </message>
    <message>
        <source>No display is called “%1”.</source>
        <translation>Keine Anzeige heißt „%1“.</translation>
    </message>
    <message>
        <source>%1 displays are called “%2”; remove the one meant in Lumbra&apos;s window.</source>
        <translation>%1 Anzeigen heißen „%2“; die gemeinte im Fenster von Lumbra entfernen.</translation>
    </message>
</context>
<context>
    <name>InstanceProtocol</name>
    <message>
        <source>The request is longer than %1 bytes.</source>
        <translation>Die Anfrage ist länger als %1 Bytes.</translation>
    </message>
    <message>
        <source>The request is not one line of JSON holding an object.</source>
        <translation>Die Anfrage ist keine Zeile JSON mit einem Objekt.</translation>
    </message>
    <message>
        <source>The request has no version “v”.</source>
        <translation>Die Anfrage hat keine Version „v“.</translation>
    </message>
    <message>
        <source>The request is of version %1; this Lumbra takes version %2.</source>
        <translation>Die Anfrage hat die Version %1; dieses Lumbra nimmt Version %2.</translation>
    </message>
    <message>
        <source>Unknown command “%1”.</source>
        <translation>Unbekannter Befehl „%1“.</translation>
    </message>
    <message>
        <source>The command “%1” needs a “name” text.</source>
        <translation>Der Befehl „%1“ braucht einen Text „name“.</translation>
    </message>
    <message>
        <source>The command “add” needs a “width” and a “height”, whole numbers of pixels.</source>
        <translation>Der Befehl „add“ braucht „width“ und „height“, ganze Zahlen von Pixeln.</translation>
    </message>
    <message>
        <source>The command “add” needs a “rate” in hertz above 0.</source>
        <translation>Der Befehl „add“ braucht eine „rate“ in Hertz über 0.</translation>
    </message>
    <message>
        <source>The request came after its sender had stopped waiting for the answer, so it was not carried out.</source>
        <translation>Die Anfrage kam erst, als ihr Absender nicht mehr auf die Antwort wartete; sie wurde nicht ausgeführt.</translation>
    </message>
    <message>
        <source>The “deadline” is not a whole number of milliseconds.</source>
        <translation>Die „deadline“ ist keine ganze Zahl von Millisekunden.</translation>
    </message>
</context>
<context>
    <name>MonitorProfiles</name>
    <message>
        <source>Display %1</source>
        <translation>Anzeige %1</translation>
    </message>
</context>
<context>
    <name>NameRules</name>
    <message>
        <source>The name is not valid Unicode: character %1 is half of a surrogate pair (U+%2) without its other half.</source>
        <translation>Der Name ist kein gültiges Unicode: Zeichen %1 ist die Hälfte eines Surrogatpaars (U+%2) ohne die andere Hälfte.</translation>
    </message>
</context>
<context>
    <name>PlatformFactory</name>
    <message>
        <source>X11</source>
        <translation>X11</translation>
    </message>
    <message>
        <source>GNOME (Wayland)</source>
        <translation>GNOME (Wayland)</translation>
    </message>
    <message>
        <source>GNOME&apos;s screen cast cannot be reached, so no virtual displays can be made.</source>
        <translation>Die Bildschirmübertragung von GNOME ist nicht erreichbar, daher können keine virtuellen Anzeigen erstellt werden.</translation>
    </message>
    <message>
        <source>This build of Lumbra has no GNOME support, so no virtual displays can be made.</source>
        <translation>Dieses Lumbra wurde ohne GNOME-Unterstützung erstellt, daher können keine virtuellen Anzeigen erstellt werden.</translation>
    </message>
    <message>
        <source>This build of Lumbra has no X11 support, so no virtual displays can be made.</source>
        <translation>Dieses Lumbra wurde ohne X11-Unterstützung erstellt, daher können keine virtuellen Anzeigen erstellt werden.</translation>
    </message>
    <message>
        <source>No display server can be reached, so no virtual displays can be made.</source>
        <translation>Es ist kein Anzeigeserver erreichbar, daher können keine virtuellen Anzeigen erstellt werden.</translation>
    </message>
    <message>
        <source>Reset Lumbra previews</source>
        <translation>Lumbra-Vorschauen zurücksetzen</translation>
    </message>
    <message>
        <source>GNOME names the displays itself and ignores their vendor, product, serial, size and colours.</source>
        <translation>GNOME benennt die Anzeigen selbst und übergeht ihren Hersteller, ihr Produkt, ihre Seriennummer, Größe und Farben.</translation>
    </message>
    <message>
        <source>%1 works only in Lumbra&apos;s windows:</source>
        <translation>%1 wirkt nur in den Fenstern von Lumbra:</translation>
    </message>
    <message>
        <source>%1 works from any app as a GNOME shortcut.</source>
        <translation>%1 wirkt als GNOME-Tastenkürzel aus jeder App.</translation>
    </message>
    <message>
        <source>GNOME&apos;s “%1” has it.</source>
        <translation>GNOME belegt sie mit „%1“.</translation>
    </message>
    <message>
        <source>GNOME&apos;s shortcut settings are missing.</source>
        <translation>Die Tastenkürzel-Einstellungen von GNOME fehlen.</translation>
    </message>
    <message>
        <source>GNOME&apos;s shortcuts could not be changed.</source>
        <translation>Die Tastenkürzel von GNOME konnten nicht geändert werden.</translation>
    </message>
    <message>
        <source>Lumbra places its displays to the right of your monitors.</source>
        <translation>Lumbra platziert seine Anzeigen rechts neben Ihren Monitoren.</translation>
    </message>
    <message>
        <source>GNOME puts new displays to the right of your monitors; its display settings can move them.</source>
        <translation>GNOME platziert neue Anzeigen rechts neben Ihren Monitoren; in den Anzeigeeinstellungen von GNOME lassen sie sich verschieben.</translation>
    </message>
    <message>
        <source>Lumbra&apos;s GNOME support cannot be loaded (see the log), so no virtual displays can be made.</source>
        <translation>Lumbras GNOME-Unterstützung kann nicht geladen werden (siehe Protokoll), daher können keine virtuellen Anzeigen erstellt werden.</translation>
    </message>
    <message>
        <source>Lumbra&apos;s GNOME support cannot be loaded.</source>
        <translation>Lumbras GNOME-Unterstützung kann nicht geladen werden.</translation>
    </message>
    <message>
        <source>This build of Lumbra has no GNOME support.</source>
        <translation>Dieses Lumbra wurde ohne GNOME-Unterstützung erstellt.</translation>
    </message>
    <message>
        <source>The X server does not trust Lumbra, as with “ssh -X”, so no virtual displays can be made.</source>
        <translation>Der X-Server vertraut Lumbra nicht, wie bei „ssh -X“, daher können keine virtuellen Anzeigen erstellt werden.</translation>
    </message>
    <message>
        <source>This build of Lumbra cannot show sway&apos;s displays in previews.</source>
        <translation>Dieser Build von Lumbra kann die Anzeigen von sway nicht in Vorschauen zeigen.</translation>
    </message>
    <message>
        <source>sway (Wayland)</source>
        <translation>sway (Wayland)</translation>
    </message>
    <message>
        <source>sway&apos;s IPC socket does not answer, so no virtual displays can be made.</source>
        <translation>Der IPC-Socket von sway antwortet nicht, daher können keine virtuellen Anzeigen erstellt werden.</translation>
    </message>
    <message>
        <source>sway&apos;s IPC socket does not answer.</source>
        <translation>Der IPC-Socket von sway antwortet nicht.</translation>
    </message>
    <message>
        <source>sway names the displays itself and ignores their vendor, product, serial, size and colours.</source>
        <translation>sway benennt die Anzeigen selbst und übergeht ihren Hersteller, ihr Produkt, ihre Seriennummer, Größe und Farben.</translation>
    </message>
    <message>
        <source>%1 works from any app as a sway key binding of this session.</source>
        <translation>%1 wirkt als sway-Tastenbelegung dieser Sitzung in jeder App.</translation>
    </message>
    <message>
        <source>your sway configuration binds it to “%1”.</source>
        <translation>Ihre sway-Konfiguration belegt sie mit „%1“.</translation>
    </message>
    <message>
        <source>sway was in its “%1” mode as Lumbra started.</source>
        <translation>sway war beim Start von Lumbra im Modus „%1“.</translation>
    </message>
    <message>
        <source>Lumbra&apos;s path cannot be written in a sway binding.</source>
        <translation>Der Pfad von Lumbra lässt sich in keiner sway-Belegung schreiben.</translation>
    </message>
    <message>
        <source>sway did not take the key binding.</source>
        <translation>sway hat die Tastenbelegung nicht angenommen.</translation>
    </message>
    <message>
        <source>sway %1 cannot remove an output once it made one (sway 1.8 can), so Lumbra makes no virtual displays there: each would stay until sway ends.</source>
        <translation>sway %1 kann einen einmal erstellten Ausgang nicht wieder entfernen (sway 1.8 kann es), daher erstellt Lumbra dort keine virtuellen Anzeigen: Jede bliebe, bis sway endet.</translation>
    </message>
    <message>
        <source>KDE Plasma on Wayland cannot get virtual displays yet: KWin makes them only on a graphics card&apos;s render node, and Lumbra has no KDE support. Lumbra makes them on GNOME, sway and X11.</source>
        <translation>KDE Plasma unter Wayland kann noch keine virtuellen Anzeigen erhalten: KWin erstellt sie nur auf dem Render-Knoten einer Grafikkarte, und Lumbra unterstützt KDE nicht. Lumbra erstellt sie unter GNOME, sway und X11.</translation>
    </message>
    <message>
        <source>This Wayland desktop cannot get virtual displays yet. Lumbra makes them on GNOME, sway and X11.</source>
        <translation>Diese Wayland-Arbeitsumgebung kann noch keine virtuellen Anzeigen erhalten. Lumbra erstellt sie unter GNOME, sway und X11.</translation>
    </message>
    <message>
        <source>%1 on Wayland cannot get virtual displays yet. Lumbra makes them on GNOME, sway and X11.</source>
        <translation>%1 unter Wayland kann noch keine virtuellen Anzeigen erhalten. Lumbra erstellt sie unter GNOME, sway und X11.</translation>
    </message>
    <message>
        <source>This build of Lumbra has no sway support, so no virtual displays can be made.</source>
        <translation>Dieses Lumbra wurde ohne sway-Unterstützung erstellt, daher können keine virtuellen Anzeigen erstellt werden.</translation>
    </message>
    <message>
        <source>sway puts new displays to the right of your outputs; one you move elsewhere goes back there the next time.</source>
        <translation>sway setzt neue Anzeigen rechts neben Ihre Ausgänge; eine, die Sie anderswohin verschieben, kommt beim nächsten Mal wieder dorthin.</translation>
    </message>
</context>
<context>
    <name>PreviewWindowController</name>
    <message>
        <source>Keep on Top</source>
        <translation>Im Vordergrund halten</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Vollbild beenden</translation>
    </message>
    <message>
        <source>Full Screen On</source>
        <translation>Vollbild auf</translation>
    </message>
    <message>
        <source>Reconnect Preview</source>
        <translation>Vorschau neu verbinden</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Actual Pixels</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Fit to Window</source>
        <translation>An Fenster anpassen</translation>
    </message>
</context>
<context>
    <name>ScreenReadAccess</name>
    <message>
        <source>The X server does not let Lumbra read the screen, as it treats a program connected with “ssh -X”. Connect with “ssh -Y” instead (or set “ForwardX11Trusted yes” in your SSH configuration), then start Lumbra again.</source>
        <translation>Der X-Server lässt Lumbra den Bildschirm nicht lesen, wie bei einem mit „ssh -X“ verbundenen Programm. Verbinden Sie sich stattdessen mit „ssh -Y“ (oder setzen Sie „ForwardX11Trusted yes“ in Ihrer SSH-Konfiguration) und starten Sie Lumbra dann erneut.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>its values are nested more than %1 levels deep</source>
        <translation>ihre Werte sind mehr als %1 Ebenen tief verschachtelt</translation>
    </message>
    <message>
        <source>it is not valid JSON</source>
        <translation>sie ist kein gültiges JSON</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>sie ist kein JSON-Objekt</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the value of %1 saved by another program cannot be kept aside</source>
        <translation>der von einem anderen Programm gespeicherte Wert von %1 kann nicht beiseitegelegt werden</translation>
    </message>
</context>
<context>
    <name>TileLayout</name>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Side by Side (1 Row)</source>
        <translation>Nebeneinander (1 Zeile)</translation>
    </message>
    <message>
        <source>Stacked (1 Column)</source>
        <translation>Übereinander (1 Spalte)</translation>
    </message>
    <message>
        <source>Grid: 2 Columns</source>
        <translation>Raster: 2 Spalten</translation>
    </message>
    <message>
        <source>Grid: 3 Columns</source>
        <translation>Raster: 3 Spalten</translation>
    </message>
    <message>
        <source>Grid: 4 Columns</source>
        <translation>Raster: 4 Spalten</translation>
    </message>
</context>
<context>
    <name>WlrCaptureService</name>
    <message>
        <source>This compositor does not let programs copy its screens (it has no wlr-screencopy), so the previews stay empty.</source>
        <translation>Dieser Compositor lässt Programme seine Bildschirme nicht kopieren (er hat kein wlr-screencopy), daher bleiben die Vorschauen leer.</translation>
    </message>
</context>
<context>
    <name>lumbra::AppCommands</name>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>Give each display an unused connector of the X server when one is free, so that every program and the pointer can use it</source>
        <translation>Jeder Anzeige einen unbenutzten Anschluss des X-Servers geben, wenn einer frei ist, damit jedes Programm und der Mauszeiger sie nutzen können</translation>
    </message>
    <message>
        <source>Show &amp;Main Window</source>
        <translation>&amp;Hauptfenster anzeigen</translation>
    </message>
    <message>
        <source>&amp;Reset All Previews (Ctrl+Alt+Super+Esc)</source>
        <translation>Alle Vorschauen &amp;zurücksetzen (Strg+Alt+Super+Esc)</translation>
    </message>
    <message>
        <source>&amp;Tile Previews</source>
        <translation>Vorschauen &amp;kacheln</translation>
    </message>
    <message>
        <source>&amp;Keep Current Size</source>
        <translation>Aktuelle Größe &amp;beibehalten</translation>
    </message>
    <message>
        <source>Use &amp;Spare Outputs</source>
        <translation>Freie &amp;Ausgänge verwenden</translation>
    </message>
    <message>
        <source>Previews on All &amp;Workspaces</source>
        <translation>Vorschauen auf allen Arbeits&amp;flächen</translation>
    </message>
    <message>
        <source>Show the previews on every workspace and keep them out of the task bar and the pager</source>
        <translation>Die Vorschauen auf jeder Arbeitsfläche zeigen und aus der Taskleiste und dem Pager heraushalten</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Tile &amp;Layout</source>
        <translation>Kachel&amp;anordnung</translation>
    </message>
</context>
<context>
    <name>lumbra::ContentView</name>
    <message>
        <source>If a full-screen preview gets stuck, press Esc, or Ctrl+Alt+Super+Esc from any app to reset all previews.</source>
        <translation>Bleibt eine Vollbildvorschau hängen, drücken Sie Esc oder in einer beliebigen App Strg+Alt+Super+Esc, um alle Vorschauen zurückzusetzen.</translation>
    </message>
    <message>
        <source>Displays</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Displays: %1.</source>
        <translation>Anzeigen: %1.</translation>
    </message>
    <message>
        <source>Lumbra displays disappear when you quit the app and are restored on next launch.</source>
        <translation>Lumbra-Anzeigen verschwinden, wenn Sie die App beenden, und werden beim nächsten Start wiederhergestellt.</translation>
    </message>
</context>
<context>
    <name>lumbra::DisplayListView</name>
    <message>
        <source>No displays yet</source>
        <translation>Noch keine Anzeigen</translation>
    </message>
    <message>
        <source>%1 more saved displays could not be created either. They are kept and saved, and listed here as the ones above are removed.</source>
        <translation>%1 weitere gespeicherte Anzeigen konnten ebenfalls nicht erstellt werden. Sie bleiben erhalten und gespeichert und erscheinen hier, sobald die obigen entfernt werden.</translation>
    </message>
</context>
<context>
    <name>lumbra::DisplayManager</name>
    <message>
        <source>Lumbra could not read its settings file “%1” (%2) and started with default settings. The file is kept under a new name beside it before anything is saved.</source>
        <translation>Lumbra konnte seine Einstellungsdatei „%1“ nicht lesen (%2) und wurde mit den Standardeinstellungen gestartet. Die Datei wird unter einem neuen Namen daneben aufbewahrt, bevor etwas gespeichert wird.</translation>
    </message>
    <message>
        <source>Lumbra could not read some of its saved displays, nor keep a copy of them. They stay in “%1” until a copy can be kept.</source>
        <translation>Lumbra konnte einige seiner gespeicherten Anzeigen nicht lesen und keine Kopie davon anlegen. Sie bleiben in „%1“, bis eine Kopie angelegt werden kann.</translation>
    </message>
    <message>
        <source>Lumbra could not read its saved displays. They are kept in “%1”.</source>
        <translation>Lumbra konnte seine gespeicherten Anzeigen nicht lesen. Sie werden in „%1“ aufbewahrt.</translation>
    </message>
    <message>
        <source>Saved displays that could not be read: %1. The saved list is kept in “%2”.</source>
        <translation>Gespeicherte Anzeigen, die nicht gelesen werden konnten: %1. Die gespeicherte Liste wird in „%2“ aufbewahrt.</translation>
    </message>
    <message>
        <source>The saved display “%1” had the same ID as another and was given a new one.</source>
        <translation>Die gespeicherte Anzeige „%1“ hatte dieselbe ID wie eine andere und hat eine neue erhalten.</translation>
    </message>
    <message>
        <source>Lumbra cannot save its displays to “%1”: a copy of the saved displays it could not read cannot be kept beside it.</source>
        <translation>Lumbra kann seine Anzeigen nicht in „%1“ speichern: Eine Kopie der gespeicherten Anzeigen, die es nicht lesen konnte, kann daneben nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Lumbra cannot save its settings to “%1”: %2. Changes are kept while it runs and saved with the next change.</source>
        <translation>Lumbra kann seine Einstellungen nicht in „%1“ speichern: %2. Änderungen bleiben erhalten, solange es läuft, und werden mit der nächsten Änderung gespeichert.</translation>
    </message>
    <message>
        <source>Another program kept switching off the output of “%1” or changing its mode, so Lumbra made the display again without it.</source>
        <translation>Ein anderes Programm hat den Ausgang von „%1“ immer wieder abgeschaltet oder seinen Modus geändert; Lumbra hat die Anzeige deshalb ohne ihn neu erstellt.</translation>
    </message>
    <message>
        <source>Its picture stream ended. Lumbra is making it again.</source>
        <translation>Ihr Bildstrom ist abgebrochen. Lumbra erstellt sie neu.</translation>
    </message>
    <message>
        <source>Lumbra keeps trying to make it again.</source>
        <translation>Lumbra versucht weiter, sie neu zu erstellen.</translation>
    </message>
    <message>
        <source>Lumbra is making another display. Try again in a moment.</source>
        <translation>Lumbra erstellt gerade eine andere Anzeige. Bitte gleich noch einmal versuchen.</translation>
    </message>
    <message>
        <source>Another program removed its output. Retry makes it again.</source>
        <translation>Ein anderes Programm hat ihren Ausgang entfernt. „Erneut versuchen“ erstellt sie wieder.</translation>
    </message>
</context>
<context>
    <name>lumbra::DisplayRow</name>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>%1 × %2 @ %3 · Not created</source>
        <translation>%1 × %2 @ %3 · Nicht erstellt</translation>
    </message>
    <message>
        <source>For every program</source>
        <translation>Für jedes Programm</translation>
    </message>
    <message>
        <source>Every program can use this display, and the pointer can enter it.</source>
        <translation>Jedes Programm kann diese Anzeige nutzen, und der Mauszeiger kann sie erreichen.</translation>
    </message>
    <message>
        <source>Only programs that read the X server&apos;s monitor list use this display, and the pointer stays out of it: no spare output was free for it, or File &gt; Use Spare Outputs is off.</source>
        <translation>Nur Programme, die die Monitorliste des X-Servers lesen, nutzen diese Anzeige, und der Mauszeiger bleibt draußen: Es war kein freier Ausgang verfügbar, oder Datei &gt; Freie Ausgänge verwenden ist aus.</translation>
    </message>
    <message>
        <source>Only for programs that read monitors</source>
        <translation>Nur für Programme, die Monitore lesen</translation>
    </message>
    <message>
        <source>Applying the new settings…</source>
        <translation>Die neuen Einstellungen werden angewendet…</translation>
    </message>
    <message>
        <source>%1 × %2 @ %3</source>
        <translation>%1 × %2 @ %3</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>%1 · %2 at %3, %4</source>
        <translation>%1 · %2 bei %3, %4</translation>
    </message>
    <message>
        <source>%1 · At %2, %3</source>
        <translation>%1 · Bei %2, %3</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Erneut versuchen</translation>
    </message>
    <message>
        <source>Its physical size, %1 × %2 mm, is in its EDID and in the X server&apos;s monitor list. The server&apos;s output list gives the output&apos;s own size, which only its driver sets.</source>
        <translation>Ihre physische Größe, %1 × %2 mm, steht in ihrer EDID und in der Monitorliste des X-Servers. Die Ausgangsliste des Servers nennt die eigene Größe des Ausgangs, die nur sein Treiber setzt.</translation>
    </message>
</context>
<context>
    <name>lumbra::DisplaySettingsFields</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Refresh Rate</source>
        <translation>Bildwiederholrate</translation>
    </message>
    <message>
        <source>This desktop names its displays itself and ignores their vendor, product, serial, physical size and colours; Lumbra keeps them with each display.</source>
        <translation>Diese Arbeitsumgebung benennt ihre Anzeigen selbst und übergeht Hersteller, Produkt, Seriennummer, physische Größe und Farben; Lumbra bewahrt sie bei jeder Anzeige auf.</translation>
    </message>
</context>
<context>
    <name>lumbra::EditDisplaySheet</name>
    <message>
        <source>Edit Display</source>
        <translation>Anzeige bearbeiten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Saving recreates the display. If a program loses the display, choose it there again.</source>
        <translation>Beim Speichern wird die Anzeige neu erstellt. Verliert ein Programm die Anzeige, wählen Sie sie dort erneut aus.</translation>
    </message>
</context>
<context>
    <name>lumbra::HelpDialog</name>
    <message>
        <source>Lumbra Help</source>
        <translation>Lumbra-Hilfe</translation>
    </message>
</context>
<context>
    <name>lumbra::LoginStartAction</name>
    <message>
        <source>Start Lumbra at &amp;Login</source>
        <translation>Lumbra bei der Anmeldung &amp;starten</translation>
    </message>
    <message>
        <source>Start Lumbra with its displays when you log in, without its main window</source>
        <translation>Lumbra mit seinen Bildschirmen bei der Anmeldung starten, ohne Hauptfenster</translation>
    </message>
    <message>
        <source>Lumbra cannot start at login: %1</source>
        <translation>Lumbra kann nicht bei der Anmeldung starten: %1</translation>
    </message>
    <message>
        <source>Lumbra still starts at login: %1</source>
        <translation>Lumbra startet weiterhin bei der Anmeldung: %1</translation>
    </message>
</context>
<context>
    <name>lumbra::MainWindow</name>
    <message>
        <source>Lumbra!Lumbra!Lumbra!</source>
        <translation>Lumbra!Lumbra!Lumbra!</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Lumbra &amp;Help</source>
        <translation>Lumbra-&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Lumbra</source>
        <translation>Ü&amp;ber Lumbra</translation>
    </message>
    <message>
        <source>About Lumbra</source>
        <translation>Über Lumbra</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Lumbra %1&lt;/h3&gt;&lt;p&gt;Virtual displays for the Linux desktop, each with a live preview window.&lt;/p&gt;&lt;p&gt;Released under the MIT licence.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Lumbra %1&lt;/h3&gt;&lt;p&gt;Virtuelle Anzeigen für den Linux-Desktop, jede mit einem Live-Vorschaufenster.&lt;/p&gt;&lt;p&gt;Veröffentlicht unter der MIT-Lizenz.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Start bei der Anmeldung</translation>
    </message>
</context>
<context>
    <name>lumbra::NewDisplayForm</name>
    <message>
        <source>New Lumbra Display</source>
        <translation>Neue Lumbra-Anzeige</translation>
    </message>
    <message>
        <source>Create a Lumbra display with the same name, IDs and native resolution as a connected monitor</source>
        <translation>Eine Lumbra-Anzeige mit demselben Namen, denselben IDs und derselben nativen Auflösung wie ein angeschlossener Monitor erstellen</translation>
    </message>
    <message>
        <source>No other monitors connected</source>
        <translation>Keine weiteren Monitore angeschlossen</translation>
    </message>
    <message>
        <source>%1 — %2 × %3 @ %4</source>
        <translation>%1 — %2 × %3 @ %4</translation>
    </message>
    <message>
        <source>Copy from &amp;Monitor</source>
        <translation>Von &amp;Monitor übernehmen</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>Hin&amp;zufügen</translation>
    </message>
</context>
<context>
    <name>lumbra::NoticePanel</name>
    <message>
        <source>&amp;Dismiss</source>
        <translation>A&amp;usblenden</translation>
    </message>
</context>
<context>
    <name>lumbra::PermissionBanner</name>
    <message>
        <source>Screen Recording permission is required for previews</source>
        <translation>Für Vorschauen ist die Berechtigung zur Bildschirmaufnahme erforderlich</translation>
    </message>
    <message>
        <source>Previews cannot capture the screen</source>
        <translation>Die Vorschauen können den Bildschirm nicht aufnehmen</translation>
    </message>
    <message>
        <source>Lumbra displays work in other programs without it — it is only needed for the preview windows. Restart the app after granting permission.</source>
        <translation>Lumbra-Anzeigen funktionieren in anderen Programmen auch ohne sie — sie wird nur für die Vorschaufenster benötigt. Starten Sie die App neu, nachdem Sie die Berechtigung erteilt haben.</translation>
    </message>
    <message>
        <source>Open &amp;System Settings</source>
        <translation>&amp;Systemeinstellungen öffnen</translation>
    </message>
    <message>
        <source>R&amp;estart App</source>
        <translation>App neu s&amp;tarten</translation>
    </message>
</context>
<context>
    <name>lumbra::PreviewControls</name>
    <message>
        <source>Resizing or moving one preview does the same to the others</source>
        <translation>Wird eine Vorschau verschoben oder in der Größe geändert, geschieht dasselbe mit den anderen</translation>
    </message>
    <message>
        <source>Draw a thin border around each preview so black images are easy to tell apart</source>
        <translation>Jede Vorschau mit einem dünnen Rahmen versehen, damit sich schwarze Bilder leicht auseinanderhalten lassen</translation>
    </message>
    <message>
        <source>Click to tile with the last layout (Ctrl+Alt+T). Use the arrow to choose a layout.</source>
        <translation>Klicken, um mit der zuletzt verwendeten Anordnung zu kacheln (Strg+Alt+T). Über den Pfeil wählen Sie eine Anordnung.</translation>
    </message>
    <message>
        <source>Keep Current Size</source>
        <translation>Aktuelle Größe beibehalten</translation>
    </message>
    <message>
        <source>&amp;Link Previews</source>
        <translation>Vorschauen k&amp;oppeln</translation>
    </message>
    <message>
        <source>&amp;Borders</source>
        <translation>R&amp;ahmen</translation>
    </message>
    <message>
        <source>&amp;Tile Previews</source>
        <translation>Vorschauen &amp;kacheln</translation>
    </message>
</context>
<context>
    <name>lumbra::StatusIcon</name>
    <message>
        <source>Lumbra</source>
        <translation>Lumbra</translation>
    </message>
    <message>
        <source>Show Icon in the &amp;Tray</source>
        <translation>Symbol in der &amp;Leiste zeigen</translation>
    </message>
    <message>
        <source>live</source>
        <translation>aktiv</translation>
    </message>
    <message>
        <source>being made again</source>
        <translation>wird neu angelegt</translation>
    </message>
    <message>
        <source>not live</source>
        <translation>nicht aktiv</translation>
    </message>
    <message>
        <source>%1 — %2 × %3, %4</source>
        <translation>%1 — %2 × %3, %4</translation>
    </message>
    <message>
        <source>No displays</source>
        <translation>Keine Bildschirme</translation>
    </message>
</context>
<context>
    <name>lumbra::UndoBar</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>“%1” removed.</source>
        <translation>„%1“ entfernt.</translation>
    </message>
    <message>
        <source>Undo (%1)</source>
        <translation>Rückgängig (%1)</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Lumbra is already running on this display, but it did not answer.</source>
        <translation>Lumbra läuft auf diesem Bildschirm bereits, hat aber nicht geantwortet.</translation>
    </message>
    <message>
        <source>Lumbra is not running here, so there are no previews to reset.</source>
        <translation>Lumbra läuft hier nicht, daher gibt es keine Vorschauen zurückzusetzen.</translation>
    </message>
    <message>
        <source>Lumbra is not running here, so there are no displays.</source>
        <translation>Lumbra läuft hier nicht, also gibt es keine Anzeigen.</translation>
    </message>
    <message>
        <source>Lumbra is not running here, so there is nothing to end.</source>
        <translation>Lumbra läuft hier nicht, also gibt es nichts zu beenden.</translation>
    </message>
    <message>
        <source>Lumbra is not running here.</source>
        <translation>Lumbra läuft hier nicht.</translation>
    </message>
    <message>
        <source>Lumbra was asked to end, but it still runs.</source>
        <translation>Lumbra wurde gebeten, sich zu beenden, läuft aber noch.</translation>
    </message>
    <message>
        <source>Lumbra is still starting.</source>
        <translation>Lumbra startet noch.</translation>
    </message>
    <message>
        <source>Lumbra is already running on this display for another user (uid %1), so it cannot be asked from here.</source>
        <translation>Lumbra läuft auf dieser Anzeige bereits für einen anderen Benutzer (UID %1) und kann von hier aus nicht gefragt werden.</translation>
    </message>
    <message>
        <source>This desktop has no tray, so Lumbra shows no icon there: start Lumbra again to bring this window back.</source>
        <translation>Diese Arbeitsumgebung hat keine Statusleiste für Symbole, daher zeigt Lumbra dort keines: Starten Sie Lumbra erneut, um dieses Fenster zurückzuholen.</translation>
    </message>
</context>
</TS>
