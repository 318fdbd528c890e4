#!/usr/bin/python3
"""A WebKitGTK window that keeps its data in a folder, for the checks that close the browser
and open it again on the same profile (tests/web/engines.mjs's 'webkit-profile').
MiniBrowser under WebKitWebDriver keeps nothing once it closes (automation runs in an
ephemeral session), so this is the same engine (WebKitGTK 4.1, as MiniBrowser links it)
in a window of its own, driven over its standard input and output: one JSON request a
line, {"id", "do", ...}, and one answer a line, {"id", "value"} or {"id", "error"}.

    webkit_profile.py DATA_FOLDER DOWNLOAD_FOLDER WIDTH HEIGHT     (on an X display)

Requests: goto {url} (answers once the page has loaded, or with the load's error);
evaluate {body, arg} (the body of an async function of `arg`, whose result is JSON);
keys {text} (typed as key presses, "\\n" as Return); choose {selector, file} (the file input
clicked, its chooser given the file); quit.
Downloads land in DOWNLOAD_FOLDER under their suggested names.
"""
import json
import os
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

data, downloads, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

manager = WebKit2.WebsiteDataManager(base_data_directory=os.path.join(data, 'data'),
                                     base_cache_directory=os.path.join(data, 'cache'))
context = WebKit2.WebContext(website_data_manager=manager)
view = WebKit2.WebView(web_context=context)
window = Gtk.Window()
window.set_default_size(width, height)
window.add(view)
window.show_all()
out = sys.stdout


def answer(request_id, **what):
    out.write(json.dumps({'id': request_id, **what}) + '\n')
    out.flush()


waiting_load = []


def load_changed(_view, event):
    if event == WebKit2.LoadEvent.FINISHED and waiting_load:
        answer(waiting_load.pop())


def load_failed(_view, _event, uri, error):
    if waiting_load:
        answer(waiting_load.pop(), error=f'{uri}: {error.message}')
    return False


view.connect('load-changed', load_changed)
view.connect('load-failed', load_failed)


def download_started(_context, download):
    def decide(d, suggested):
        d.set_allow_overwrite(True)
        d.set_destination('file://' + os.path.join(downloads, suggested))
        return True
    download.connect('decide-destination', decide)


context.connect('download-started', download_started)

chosen = []  # the file the next chooser takes


def run_file_chooser(_view, request):
    if not chosen:
        return False
    request.select_files([chosen.pop()])
    return True


view.connect('run-file-chooser', run_file_chooser)


def focus_window():
    # No window manager under Xvfb hands the window the focus: it is told it has it, as
    # a window manager would tell it, so that keys reach the focused element.
    event = Gdk.Event.new(Gdk.EventType.FOCUS_CHANGE)
    event.focus_change.window = window.get_window()
    event.focus_change.send_event = 1
    event.focus_change.in_ = 1
    Gtk.main_do_event(event)
    view.grab_focus()


def press(keyval):
    display = Gdk.Display.get_default()
    keyboard = display.get_default_seat().get_keyboard()
    found, keys = Gdk.Keymap.get_for_display(display).get_entries_for_keyval(keyval)
    for kind in (Gdk.EventType.KEY_PRESS, Gdk.EventType.KEY_RELEASE):
        event = Gdk.Event.new(kind)
        event.key.window = view.get_window()
        event.key.send_event = 1
        event.key.time = Gdk.CURRENT_TIME
        event.key.keyval = keyval
        event.key.state = 0
        event.key.hardware_keycode = keys[0].keycode if found and keys else 0
        event.set_device(keyboard)
        Gtk.main_do_event(event)


def evaluated(_view, result, request_id):
    try:
        value = view.call_async_javascript_function_finish(result)
        answer(request_id, value=json.loads(value.to_string()))
    except Exception as error:  # the page's exception, told to the check
        answer(request_id, error=str(error))


def take(request):
    request_id, what = request['id'], request['do']
    if what == 'goto':
        waiting_load.append(request_id)
        view.load_uri(request['url'])
    elif what == 'evaluate':
        body = ('return (async () => JSON.stringify((await (async (arg) => {' + request['body'] +
                '})(JSON.parse(text))) ?? null))();')
        arguments = GLib.Variant('a{sv}', {'text': GLib.Variant('s', json.dumps(request.get('arg')))})
        view.call_async_javascript_function(body, -1, arguments, None, None, None, evaluated, request_id)
    elif what == 'choose':
        # The embedder's script counts as the person's gesture: the button opens the chooser.
        chosen[:] = [request['file']]
        take({'id': request_id, 'do': 'evaluate', 'arg': request['selector'],
              'body': 'document.querySelector(arg).click();'})
    elif what == 'keys':
        focus_window()
        for ch in request['text']:
            press(Gdk.KEY_Return if ch == '\n' else Gdk.unicode_to_keyval(ord(ch)))
        answer(request_id)
    elif what == 'quit':
        answer(request_id)
        Gtk.main_quit()
    else:
        answer(request_id, error=f'no request {what}')


def readable(_source, _condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    take(json.loads(line))
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, readable)
window.connect('destroy', Gtk.main_quit)
answer(0, value='ready')
Gtk.main()
