"""The platform's network manager: python3-dbusmock's NetworkManager template on a private system bus,
describing a Wi-Fi connection on the test LAN as a desktop's network manager would."""

import os

from .processes import wait_until

NM = "org.freedesktop.NetworkManager"
NM_PATH = "/org/freedesktop/NetworkManager"
MOCK = "org.freedesktop.DBus.Mock"
DEVICE = NM + ".Device"
WIRELESS = NM + ".Device.Wireless"

STATE_CONNECTED_GLOBAL = 70
STATE_DISCONNECTED = 20
CONNECTIVITY_FULL = 4
CONNECTIVITY_NONE = 1
DEVICE_ACTIVATED = 100

SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
"""


class NetworkManagerMock:
    """A private system bus with the mock on it. `wifi` is what it describes: ssid, bssid, address,
    prefix, gateway, interface."""

    def __init__(self, processes, work_dir, wifi):
        self.processes = processes
        self.work_dir = work_dir
        self.wifi = wifi
        socket = os.path.join(work_dir, "system_bus_socket")
        self.address = f"unix:path={socket}"
        config = os.path.join(work_dir, "system-bus.conf")
        with open(config, "w") as out:
            out.write(SYSTEM_BUS_CONFIG.format(socket=socket))
        self.bus_process = processes.start("system-bus", ["dbus-daemon", "--nofork", f"--config-file={config}"])
        wait_until("the private system bus to listen", lambda: os.path.exists(socket), timeout=10)

        env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address)
        self.mock_process = processes.start(
            "network-manager-mock", ["/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "networkmanager"],
            env=env,
        )
        import dbus

        self.bus = dbus.bus.BusConnection(self.address)
        wait_until("the network manager mock to own its name on the system bus",
                   lambda: self.bus.name_has_owner(NM), timeout=15)
        self.manager = self.bus.get_object(NM, NM_PATH)
        self.mock = dbus.Interface(self.manager, MOCK)
        self._describe_wifi()

    def _describe_wifi(self):
        import dbus

        wifi = self.wifi
        device = self.mock.AddWiFiDevice("wlan0", wifi["interface"], dbus.UInt32(DEVICE_ACTIVATED))
        access_point = self.mock.AddAccessPoint(device, "ap0", wifi["ssid"], wifi["bssid"], dbus.UInt32(2),
                                                dbus.UInt32(2437), dbus.UInt32(54000), dbus.Byte(82),
                                                dbus.UInt32(0x100))
        connection = self.mock.AddWiFiConnection(device, "conn0", wifi["ssid"], "wpa-psk")
        active = self.mock.AddActiveConnection([device], connection, access_point, "0", dbus.UInt32(2))

        # What the template leaves out: the addresses NetworkManager publishes for the device.
        ip4 = NM_PATH + "/IP4Config/0"
        self.mock.AddObject(ip4, NM + ".IP4Config", {
            "AddressData": dbus.Array([dbus.Dictionary({"address": dbus.String(wifi["address"]),
                                                        "prefix": dbus.UInt32(wifi["prefix"])}, signature="sv")],
                                      signature="a{sv}"),
            "Gateway": dbus.String(wifi["gateway"]),
        }, [])
        ip6 = NM_PATH + "/IP6Config/0"
        self.mock.AddObject(ip6, NM + ".IP6Config", {
            "AddressData": dbus.Array([], signature="a{sv}"),
            "Gateway": dbus.String(""),
        }, [])
        device_object = dbus.Interface(self.bus.get_object(NM, device), MOCK)
        device_object.AddProperty(DEVICE, "Ip4Config", dbus.ObjectPath(ip4))
        device_object.AddProperty(DEVICE, "Ip6Config", dbus.ObjectPath(ip6))
        device_object.AddProperty(WIRELESS, "ActiveAccessPoint", dbus.ObjectPath(access_point))
        manager = dbus.Interface(self.manager, MOCK)
        manager.AddProperty(NM, "PrimaryConnection", dbus.ObjectPath(active))
        manager.AddProperty(NM, "PrimaryConnectionType", dbus.String("802-11-wireless"))
        manager.AddProperty(NM, "Metered", dbus.UInt32(4))  # NM_METERED_GUESS_NO
        self.set_online(True)

    def set_online(self, online):
        """What a desktop's network manager reports when the internet goes away and comes back."""
        import dbus

        self.mock.SetConnectivity(dbus.UInt32(CONNECTIVITY_FULL if online else CONNECTIVITY_NONE))
        self.mock.SetGlobalConnectionState(dbus.UInt32(STATE_CONNECTED_GLOBAL if online else STATE_DISCONNECTED))
