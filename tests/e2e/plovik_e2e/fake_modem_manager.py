"""A stand-in for ModemManager on a test's private system bus: it owns
org.freedesktop.ModemManager1 and exports one modem through the object manager, as
ModemManager does.

    python3 fake_modem_manager.py ADDRESS PORT [--hold]

The modem uses PORT as its primary AT port (and a network port "wwan0"). With --hold a
GetManagedObjects call is answered only when the line "answer" comes on standard input.
The line "remove" takes the modem away (InterfacesRemoved). It reports on standard output,
one line each: "ready" once it owns the name, "asked" when the modem list is asked for,
"answered" once the answer is sent, "removed" after the modem went.
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.ModemManager1"
MANAGER = "/org/freedesktop/ModemManager1"
MODEM = MANAGER + "/Modem/0"
MODEM_INTERFACE = "org.freedesktop.ModemManager1.Modem"
PORT_TYPE_NET, PORT_TYPE_AT = 2, 3
INTROSPECTION = """
<node>
  <interface name="org.freedesktop.DBus.ObjectManager">
    <method name="GetManagedObjects">
      <arg type="a{oa{sa{sv}}}" name="objects" direction="out"/>
    </method>
    <signal name="InterfacesAdded">
      <arg type="o" name="object"/><arg type="a{sa{sv}}" name="interfaces"/>
    </signal>
    <signal name="InterfacesRemoved">
      <arg type="o" name="object"/><arg type="as" name="interfaces"/>
    </signal>
  </interface>
</node>
"""
# A held answer goes out after this long even if nobody says so, so no test hangs on it.
HOLD_LIMIT_SECONDS = 60


def say(line):
    print(line, flush=True)


class FakeModemManager:
    def __init__(self, address, port, hold):
        self.port = port
        self.hold = hold
        self.modem_present = True
        self.held = []
        self.loop = GLib.MainLoop()
        self.conn = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        info = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]
        self.conn.register_object(MANAGER, info, self.on_call, None, None)

    def own_name(self):
        reply = self.conn.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", GLib.Variant("(su)", (NAME, 4)), GLib.VariantType("(u)"),
            Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0] != 1:
            raise SystemExit(f"could not own {NAME}")
        say("ready")

    def objects(self):
        if not self.modem_present:
            return {}
        modem = {
            "Ports": GLib.Variant("a(su)", [(self.port, PORT_TYPE_AT),
                                            ("wwan0", PORT_TYPE_NET)]),
            "PrimaryPort": GLib.Variant("s", self.port),
            "Device": GLib.Variant("s", "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4"),
            "Manufacturer": GLib.Variant("s", "Plovik Test Modems"),
        }
        return {MODEM: {MODEM_INTERFACE: modem}}

    def on_call(self, conn, sender, path, interface, method, params, invocation):
        if method != "GetManagedObjects":
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)
            return
        say("asked")
        if self.hold:
            self.held.append(invocation)
            GLib.timeout_add_seconds(HOLD_LIMIT_SECONDS, self.answer)
        else:
            self.reply(invocation)

    def reply(self, invocation):
        invocation.return_value(GLib.Variant("(a{oa{sa{sv}}})", (self.objects(),)))
        self.conn.flush_sync(None)
        say("answered")

    def answer(self):
        held, self.held = self.held, []
        for invocation in held:
            self.reply(invocation)
        return GLib.SOURCE_REMOVE

    def remove_modem(self):
        self.modem_present = False
        self.conn.emit_signal(None, MANAGER, "org.freedesktop.DBus.ObjectManager",
                              "InterfacesRemoved",
                              GLib.Variant("(oas)", (MODEM, [MODEM_INTERFACE])))
        self.conn.flush_sync(None)
        say("removed")

    def on_input(self, channel, condition):
        line = sys.stdin.readline()
        if not line:  # the test has gone
            self.loop.quit()
            return False
        command = line.strip()
        if command == "answer":
            self.answer()
        elif command == "remove":
            self.remove_modem()
        return True


def main():
    address, port = sys.argv[1], sys.argv[2]
    fake = FakeModemManager(address, port, hold="--hold" in sys.argv[3:])
    fake.own_name()
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, fake.on_input)
    fake.loop.run()


if __name__ == "__main__":
    main()
