#!/usr/bin/python3
# The test's tray host on the session bus named by DBUS_SESSION_BUS_ADDRESS, over a python3-dbusmock
# object that a test started as
#   python3 -m dbusmock org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher
#   setup              makes it a StatusNotifierWatcher with a host registered, which tray items look for
#   items              the services that registered an item with it, as one JSON list
#   activate SERVICE   clicks the item of that service, as a panel does (Activate at 0, 0)
import json
import sys

import dbus

WATCHER = 'org.kde.StatusNotifierWatcher'
PATH = '/StatusNotifierWatcher'


def main():
    bus = dbus.SessionBus()
    command = sys.argv[1]
    mock = dbus.Interface(bus.get_object(WATCHER, PATH), 'org.freedesktop.DBus.Mock')
    if command == 'setup':
        mock.AddMethods('', [
            ('RegisterStatusNotifierItem', 's', '', ''),
            ('RegisterStatusNotifierHost', 's', '', ''),
        ])
        mock.AddProperties('', {
            'IsStatusNotifierHostRegistered': dbus.Boolean(True),
            'ProtocolVersion': dbus.Int32(0),
            'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
        })
    elif command == 'items':
        print(json.dumps([str(args[0]) for _, method, args in mock.GetCalls()
                          if method == 'RegisterStatusNotifierItem']))
    elif command == 'activate':
        item = dbus.Interface(bus.get_object(sys.argv[2], '/StatusNotifierItem'), 'org.kde.StatusNotifierItem')
        item.Activate(dbus.Int32(0), dbus.Int32(0))
    else:
        raise SystemExit('unknown command ' + command)


main()
