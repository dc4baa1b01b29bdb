#!/usr/bin/python3
# The test's side of python3-dbusmock's notification daemon on the session bus named by
# DBUS_SESSION_BUS_ADDRESS:
#   calls                          the Notify calls the server took, as one JSON list
#   closes                         the ids of the CloseNotification calls, as one JSON list
#   notify                         a Notify of the test's own; prints the id the server gave
#   emit NAME SIGNATURE ARG...     the server emits the signal (it owns the name)
#   foreign NAME SIGNATURE ARG...  this program's own connection emits it: another sender
# An argument is read by its signature letter: u an unsigned number, s a text.
import json
import sys

import dbus

SERVICE = 'org.freedesktop.Notifications'
PATH = '/org/freedesktop/Notifications'
INTERFACE = 'org.freedesktop.Notifications'


def typed(signature, values):
    if len(signature) != len(values):
        raise SystemExit('the signature %s does not fit %d arguments' % (signature, len(values)))
    kinds = {'u': dbus.UInt32, 's': dbus.String}
    return [kinds[letter](value) for letter, value in zip(signature, values)]


def main():
    bus = dbus.SessionBus()
    command = sys.argv[1]
    if command == 'calls':
        mock = dbus.Interface(bus.get_object(SERVICE, PATH), 'org.freedesktop.DBus.Mock')
        calls = []
        for _, method, args in mock.GetCalls():
            if method != 'Notify':
                continue
            calls.append({
                'app': str(args[0]), 'replaces': int(args[1]), 'icon': str(args[2]),
                'summary': str(args[3]), 'body': str(args[4]),
                'actions': [str(action) for action in args[5]],
                'hints': {str(key): str(value) for key, value in args[6].items()},
                'timeout': int(args[7]),
            })
        print(json.dumps(calls))
    elif command == 'closes':
        mock = dbus.Interface(bus.get_object(SERVICE, PATH), 'org.freedesktop.DBus.Mock')
        print(json.dumps([int(args[0]) for _, method, args in mock.GetCalls() if method == 'CloseNotification']))
    elif command == 'notify':
        server = dbus.Interface(bus.get_object(SERVICE, PATH), INTERFACE)
        print(int(server.Notify('test', dbus.UInt32(0), '', 'the test', 'its own', [], {}, -1)))
    elif command == 'emit':
        mock = dbus.Interface(bus.get_object(SERVICE, PATH), 'org.freedesktop.DBus.Mock')
        mock.EmitSignal(INTERFACE, sys.argv[2], sys.argv[3], typed(sys.argv[3], sys.argv[4:]))
    elif command == 'foreign':
        message = dbus.lowlevel.SignalMessage(PATH, INTERFACE, sys.argv[2])
        message.append(*typed(sys.argv[3], sys.argv[4:]), signature=sys.argv[3])
        bus.send_message(message)
        bus.flush()
        # A round trip to the bus: the signal has been routed before this program ends.
        bus.get_unique_name()
        dbus.Interface(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'),
                       'org.freedesktop.DBus').GetId()
    else:
        raise SystemExit('unknown command ' + command)


main()
