// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in for the browser's Web Serial (navigator.serial) with one box behind it, put
// into the page before the page's own script runs. The box speaks the box's protocol: the
// handshake 0, 0, 0, 255 (or its last three bytes) is answered by "PIRUN1", the read
// command 242 by the box's value. The test drives it through window.standIn:
//   grant()        the user chose the box (getPorts() lists it from then on)
//   refuse = true  the user cancels the browser's port chooser
//   unplug()       the cable is pulled: reads and writes fail, the port cannot be opened
//   plug()         the cable is back
//   value = B      the byte the box answers readings with
//   stray = [..]   bytes the line adds, unasked, after each of the next answers
// and reads what the box saw: opens (the options of each), handshakes, readings, and how
// often the port chooser was shown (choosers).
export function InstallStandInSerial(options) {
  const box = {
    value: options.value,
    granted: options.granted,
    refuse: false,
    choosers: 0,
    plugged: true,
    stray: [],
    strayAnswers: 0,
    opens: [],
    handshakes: 0,
    readings: 0,
    heard: [],
  };
  const serial = new EventTarget();

  class StandInPort extends EventTarget {
    constructor() {
      super();
      this.readable = null;
      this.writable = null;
      this.controller = null;
    }
    getInfo() {
      return { usbVendorId: 0x0403, usbProductId: 0x6001 };
    }
    async open(openOptions) {
      if (!box.plugged) throw new DOMException("Failed to open serial port.", "NetworkError");
      if (this.readable) throw new DOMException("The port is already open.", "InvalidStateError");
      box.opens.push(openOptions);
      box.heard = [];
      this.readable = new ReadableStream({
        start: (c) => {
          this.controller = c;
        },
      });
      this.writable = new WritableStream({
        write: (chunk) => {
          if (!box.plugged) throw new DOMException("The device has been lost.", "NetworkError");
          for (const b of chunk) this.hear(b);
        },
      });
    }
    async close() {
      if (!this.readable) throw new DOMException("The port is already closed.", "InvalidStateError");
      this.readable = null;
      this.writable = null;
      this.controller = null;
    }
    async getSignals() {
      if (!box.plugged) throw new DOMException("The device has been lost.", "NetworkError");
      return { clearToSend: true, dataCarrierDetect: true, dataSetReady: true, ringIndicator: false };
    }
    answer(bytes) {
      // The box answers within milliseconds at 9600 baud.
      setTimeout(() => this.controller?.enqueue(new Uint8Array(bytes)), 2);
    }
    hear(b) {
      box.heard.push(b);
      const h = box.heard;
      if (b === 255 && h.length >= 4 && h.slice(-4, -1).every((x) => x === 0)) {
        ++box.handshakes;
        this.answer([..."PIRUN1"].map((c) => c.charCodeAt(0)));
      } else if (b === 255 && h.length === 3 && h[0] === 0 && h[1] === 0) {
        ++box.handshakes;
        this.answer([..."PIRUN1"].map((c) => c.charCodeAt(0)));
      } else if (b === 242) {
        ++box.readings;
        const stray = box.stray.length ? box.stray : [];
        if (stray.length) ++box.strayAnswers;
        this.answer([box.value]);
        if (stray.length) setTimeout(() => this.controller?.enqueue(new Uint8Array(stray)), 6);
      }
    }
  }

  const port = new StandInPort();
  serial.getPorts = async () => (box.granted && box.plugged ? [port] : []);
  serial.requestPort = async () => {
    ++box.choosers;
    if (box.refuse) throw new DOMException("No port selected by the user.", "NotFoundError");
    box.granted = true;
    return port;
  };
  box.grant = () => {
    box.granted = true;
  };
  box.unplug = () => {
    box.plugged = false;
    port.controller?.error(new DOMException("The device has been lost.", "NetworkError"));
    port.readable = null;
    port.writable = null;
    port.controller = null;
    serial.dispatchEvent(Object.assign(new Event("disconnect"), { port }));
  };
  box.plug = () => {
    box.plugged = true;
    serial.dispatchEvent(Object.assign(new Event("connect"), { port }));
  };
  Object.defineProperty(navigator, "serial", { value: serial, configurable: true });
  window.standIn = box;
}

// A browser without Web Serial.
export function RemoveSerial() {
  Object.defineProperty(navigator, "serial", { value: undefined, configurable: true });
}
